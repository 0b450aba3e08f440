/*
 * Picks the Qt platform from the environment. A platform already set in QT_QPA_PLATFORM is kept.
 * Otherwise, a Wayland session that also has an X11 display gets "xcb". The notice describes what
 * the Wayland route in use cannot do, and it is empty in the other cases.
 */
#include "app/session_platform.h"

SessionPlatform ChooseSessionPlatform(const QProcessEnvironment& environment) {
  const QString chosen = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
  const bool wayland =
      !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
      environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
  const bool x11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
  const QString nativeNotice = QStringLiteral(
      "Sous Wayland, la fenêtre jaune ne peut pas rester au-dessus des autres fenêtres et "
      "Quorvane ne peut pas fermer les fenêtres des dossiers : fermez-les vous-même.");
  const QString xwaylandNotice = QStringLiteral(
      "Session Wayland : Quorvane passe par XWayland pour que la fenêtre jaune reste au-dessus "
      "des autres. Il ne peut pas fermer les fenêtres des dossiers du gestionnaire de fichiers : "
      "fermez-les vous-même.");
  // A platform set by whoever started the program is kept.
  if (!chosen.isEmpty()) {
    if (chosen.startsWith(QLatin1String("wayland")))
      return {QByteArray(), nativeNotice};
    // An X11 platform chosen inside a Wayland session runs through XWayland.
    if (wayland && chosen.startsWith(QLatin1String("xcb")))
      return {QByteArray(), xwaylandNotice};
    return {};
  }
  if (!wayland)
    return {};
  // DISPLAY set beside a Wayland session means XWayland is there.
  if (x11)
    return {QByteArrayLiteral("xcb"), xwaylandNotice};
  return {QByteArray(), nativeNotice};
}
