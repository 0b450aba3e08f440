/*
 * Finds and politely closes file-manager windows for folders this program opened, speaking X11
 * directly through xcb. rememberOpenedFolder takes a snapshot of the top-level windows present
 * just before a folder is opened. closeFolderWindows lists the top-levels again and asks to close
 * each one whose title names a remembered folder, that is absent from that folder's snapshot, and
 * that accepts WM_DELETE_WINDOW. XSession opens a fresh connection for each call, interns its
 * atoms once, and disconnects when destroyed. Under Wayland or without DISPLAY nothing is read,
 * and a notice is set instead.
 */
#include "platform/desktop/desktop_windows_x11.h"

#include "platform/desktop/folder_window_rule.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// xcb replies are allocated with malloc and must be released with free, which this deleter does
// for XcbReply.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

// Indices into kAtomNames and m_atoms: the two must stay in the same order, and AtomCount sizes
// both.
enum AtomIndex {
  NetSupported,
  NetSupportingWmCheck,
  NetClientList,
  NetCloseWindow,
  NetWmName,
  Utf8String,
  WmProtocols,
  WmDeleteWindow,
  WmState,
  AtomCount
};
const char* const kAtomNames[AtomCount] = {"_NET_SUPPORTED",   "_NET_SUPPORTING_WM_CHECK",
                                           "_NET_CLIENT_LIST", "_NET_CLOSE_WINDOW",
                                           "_NET_WM_NAME",     "UTF8_STRING",
                                           "WM_PROTOCOLS",     "WM_DELETE_WINDOW",
                                           "WM_STATE"};

class XSession {
public:
  // m_ok stays false on a connection error or when the screen number is past the list. Every atom
  // request is sent before any reply is awaited, so the round trips overlap. An atom that cannot
  // be obtained becomes XCB_ATOM_NONE.
  XSession() {
    m_connection = xcb_connect(nullptr, &m_screenNumber);
    if (xcb_connection_has_error(m_connection)) {
      return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < m_screenNumber && screens.rem; ++i) {
      xcb_screen_next(&screens);
    }
    if (!screens.rem) {
      return;
    }
    m_root = screens.data->root;
    xcb_intern_atom_cookie_t cookies[AtomCount];
    for (int i = 0; i < AtomCount; ++i) {
      cookies[i] = xcb_intern_atom(m_connection, 0, std::strlen(kAtomNames[i]), kAtomNames[i]);
    }
    for (int i = 0; i < AtomCount; ++i) {
      XcbReply<xcb_intern_atom_reply_t> reply(
          xcb_intern_atom_reply(m_connection, cookies[i], nullptr));
      m_atoms[i] = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }
    m_ok = true;
  }
  ~XSession() {
    if (m_connection) {
      xcb_flush(m_connection);
      xcb_disconnect(m_connection);
    }
  }
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool ok() const { return m_ok; }
  xcb_atom_t atom(AtomIndex index) const { return m_atoms[index]; }

  struct Property {
    xcb_atom_t type = XCB_ATOM_NONE;
    QByteArray data;
  };
  // Asks for at most 1<<16 four-byte units of the property. A failed reply gives type NONE and
  // empty data.
  Property property(xcb_window_t window, xcb_atom_t name) const {
    Property result;
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
        nullptr));
    if (reply) {
      result.type = reply->type;
      result.data = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               xcb_get_property_value_length(reply.get()));
    }
    return result;
  }
  // Reads the property as 32-bit values. Trailing bytes that do not fill a value are dropped, so
  // 10 bytes give 2 ids.
  std::vector<uint32_t> ids(xcb_window_t window, xcb_atom_t name) const {
    const QByteArray data = property(window, name).data;
    std::vector<uint32_t> out(data.size() / 4);
    if (!out.empty()) {
      std::memcpy(out.data(), data.constData(), out.size() * 4);
    }
    return out;
  }
  std::vector<xcb_window_t> children(xcb_window_t window) const {
    XcbReply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    // A failed query, for example on a window already gone, gives no children.
    if (!reply) {
      return {};
    }
    const xcb_window_t* first = xcb_query_tree_children(reply.get());
    return std::vector<xcb_window_t>(first, first + xcb_query_tree_children_length(reply.get()));
  }

  // A window manager that keeps the EWMH promises: its check window points
  // to itself, so the root's lists are not left over from one that died.
  bool ewmhManager() const {
    // Only the first id of each list is compared; the manager's check window must name itself.
    const auto check = ids(m_root, atom(NetSupportingWmCheck));
    if (check.empty()) {
      return false;
    }
    const auto self = ids(check.front(), atom(NetSupportingWmCheck));
    return !self.empty() && self.front() == check.front();
  }
  bool supports(AtomIndex index) const {
    for (const uint32_t supported : ids(m_root, atom(NetSupported))) {
      if (supported == atom(index)) {
        return true;
      }
    }
    return false;
  }

  // Every top-level client window: the manager's list when one keeps it,
  // else the root's children, looking inside a manager's frames for the
  // window carrying WM_STATE.
  std::vector<xcb_window_t> topLevels(bool ewmh) const {
    // Falls back to walking the tree when the manager does not support the list or the list is
    // empty.
    if (ewmh && supports(NetClientList)) {
      const auto list = ids(m_root, atom(NetClientList));
      if (!list.empty()) {
        return {list.begin(), list.end()};
      }
    }
    std::vector<xcb_window_t> out;
    for (const xcb_window_t child : children(m_root)) {
      // Looks up to two levels below each root child for WM_STATE. When none is found, the frame
      // itself stands for the client.
      const xcb_window_t client = clientOf(child, 2);
      out.push_back(client ? client : child);
    }
    return out;
  }

  // Prefers _NET_WM_NAME in UTF-8. Otherwise WM_NAME is decoded as UTF-8 only when it is typed so,
  // and as Latin-1 otherwise.
  QString title(xcb_window_t window) const {
    const Property netName = property(window, atom(NetWmName));
    if (netName.type == atom(Utf8String) && !netName.data.isEmpty()) {
      return QString::fromUtf8(netName.data);
    }
    const Property name = property(window, XCB_ATOM_WM_NAME);
    return name.type == atom(Utf8String) ? QString::fromUtf8(name.data)
                                         : QString::fromLatin1(name.data);
  }

  bool acceptsDelete(xcb_window_t window) const {
    for (const uint32_t protocol : ids(window, atom(WmProtocols))) {
      if (protocol == atom(WmDeleteWindow)) {
        return true;
      }
    }
    return false;
  }

  // With the manager, _NET_CLOSE_WINDOW goes to the root with the substructure masks so the window
  // manager receives it. Without it, WM_DELETE_WINDOW is sent straight to the window with no event
  // mask, so only its owning client gets it.
  void requestClose(xcb_window_t window, bool throughManager) {
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    if (throughManager) {
      event.type = atom(NetCloseWindow);
      event.data.data32[0] = XCB_CURRENT_TIME;
      event.data.data32[1] = 2; // asked on the user's behalf, like a pager
      xcb_send_event(m_connection, 0, m_root,
                     XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                     reinterpret_cast<const char*>(&event));
    } else {
      event.type = atom(WmProtocols);
      event.data.data32[0] = atom(WmDeleteWindow);
      event.data.data32[1] = XCB_CURRENT_TIME;
      xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                     reinterpret_cast<const char*>(&event));
    }
  }

private:
  // Depth 0 checks only the window itself. It returns 0 when no window within the depth carries
  // WM_STATE.
  xcb_window_t clientOf(xcb_window_t window, int depth) const {
    if (property(window, atom(WmState)).type != XCB_ATOM_NONE) {
      return window;
    }
    if (depth == 0) {
      return 0;
    }
    for (const xcb_window_t child : children(window)) {
      if (const xcb_window_t client = clientOf(child, depth - 1)) {
        return client;
      }
    }
    return 0;
  }

  xcb_connection_t* m_connection = nullptr;
  int m_screenNumber = 0;
  xcb_window_t m_root = 0;
  xcb_atom_t m_atoms[AtomCount] = {};
  bool m_ok = false;
};

} // namespace

namespace {
bool waylandSession() {
  // Wayland when Qt runs on its wayland platform, or when only WAYLAND_DISPLAY is set and DISPLAY
  // is not.
  return QGuiApplication::platformName() == QLatin1String("wayland") ||
         (qEnvironmentVariableIsEmpty("DISPLAY") &&
          !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
}
} // namespace

void X11DesktopWindows::rememberOpenedFolder(const QString& path) {
  const QString folder = QDir::cleanPath(path);
  // A root path has no last name, and TitleShowsFolder could never match it, so it is not
  // remembered.
  if (QFileInfo(folder).fileName().isEmpty())
    return;
  OpenedFolder opened{folder, {}};
  // On Wayland or without an X display the snapshot stays empty.
  if (!waylandSession() && !qEnvironmentVariableIsEmpty("DISPLAY")) {
    XSession x;
    if (x.ok())
      for (const xcb_window_t window : x.topLevels(x.ewmhManager()))
        opened.windowsBefore.push_back(window);
  }
  // Opening a folder again replaces its earlier record with a fresh snapshot, so each path is kept
  // at most once.
  std::erase_if(m_opened, [&](const OpenedFolder& f) { return f.path == folder; });
  m_opened.push_back(std::move(opened));
  // Only the recent ones: an old name could by now be any other window's.
  while (m_opened.size() > 50)
    m_opened.erase(m_opened.begin());
}

QStringList X11DesktopWindows::openedFolders() const {
  QStringList out;
  for (const OpenedFolder& folder : m_opened)
    out << folder.path;
  return out;
}

void X11DesktopWindows::closeFolderWindows() {
  // Cleared on each call, even when nothing can be closed.
  m_lastClosed.clear();
  const bool wayland = waylandSession();
  if (wayland || qEnvironmentVariableIsEmpty("DISPLAY")) {
    m_notice = wayland ? QStringLiteral("Sous Wayland, Quorvane ne peut pas fermer les fenêtres "
                                        "des dossiers : fermez-les vous-même.")
                       : QStringLiteral("Aucun affichage X11 : Quorvane ne peut pas fermer les "
                                        "fenêtres des dossiers.");
    // The notice is set on each call but logged only once for each object.
    if (!m_noticeLogged) {
      qInfo("Quorvane: %s", qPrintable(m_notice));
      m_noticeLogged = true;
    }
    return;
  }
  XSession x;
  if (!x.ok()) {
    m_notice = QStringLiteral("Le serveur X11 ne répond pas : Quorvane ne peut pas fermer les "
                              "fenêtres des dossiers.");
    return;
  }
  m_notice.clear();
  const bool ewmh = x.ewmhManager();
  // _NET_CLOSE_WINDOW is used only when a live EWMH manager lists it as supported; otherwise each
  // window is asked directly.
  const bool managerCloses = ewmh && x.supports(NetCloseWindow);
  for (const xcb_window_t window : x.topLevels(ewmh)) {
    const QString title = x.title(window);
    // Windows without a title cannot be matched to a folder and are skipped.
    if (title.isEmpty() || !openedForUs(window, title))
      continue;
    // A window that does not take part in the polite protocol is left open:
    // a manager asked to close it would kill its program.
    if (!x.acceptsDelete(window)) {
      continue;
    }
    x.requestClose(window, managerCloses);
    m_lastClosed << title;
  }
}

// Matches when any remembered folder fits the title and that folder's snapshot lacks the window.
// If "Docs - Thunar" was already open when /home/u/Docs was opened, that window is in the snapshot
// and stays open, while a later window with the same title is closed.
bool X11DesktopWindows::openedForUs(std::uint32_t window, const QString& title) const {
  for (const OpenedFolder& folder : m_opened) {
    if (!TitleShowsFolder(title, folder.path))
      continue;
    const auto& before = folder.windowsBefore;
    if (std::find(before.begin(), before.end(), window) == before.end())
      return true;
  }
  return false;
}
