#pragma once

#include <QString>

// A short French reason for a failed system call, for messages such as
// "Impossible de mettre « X » à la corbeille : accès refusé".
QString SystemErrorText(int errorNumber);
