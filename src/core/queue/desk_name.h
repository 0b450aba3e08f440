#pragma once

#include <QString>

// This desk: the computer and the user at it, as "host-user", in characters
// any file system takes. Several desks may share an inbox or a settings
// folder; each keeps its own queue and its own claimed files apart by this.
QString DeskName();
