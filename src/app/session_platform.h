#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

// The Qt platform the program runs on, chosen before the application starts.
// The drop window must stay above every other window, which a Wayland
// compositor does not let a program ask for: on a Wayland session with
// XWayland the program runs as an X11 client, where it can. What cannot be
// done on the session is said once, in `notice`.
struct SessionPlatform {
  QByteArray qtPlatform; // for QT_QPA_PLATFORM; empty: Qt's own choice
  QString notice;        // empty when everything works
};

SessionPlatform ChooseSessionPlatform(const QProcessEnvironment& environment);
