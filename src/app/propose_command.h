#pragma once

struct ProposeCommand;

// Runs "quorvane propose" without any window: reads each file, prints its
// proposals, returns the exit code (0; 2 for a bad command line, 3 for a data
// folder that cannot be read).
int RunProposeCommand(int argc, char* argv[], const ProposeCommand& command);
