#include "views/X11Windows.h"

#include <QGuiApplication>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template<typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_connection_t* connection()
{
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a property, none when it is not set.
QList<uint32_t> cardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return QList<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// A window manager runs while the window that the root's
// _NET_SUPPORTING_WM_CHECK names is there and names itself the same way. The
// root's properties outlive a window manager that has gone; its check window
// does not.
bool windowManagerRuns(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    // Of whatever type it was written with: only the window it names matters.
    const QList<uint32_t> named = cardinals(c, root, check, XCB_GET_PROPERTY_TYPE_ANY);
    if (named.size() != 1 || named.first() == XCB_WINDOW_NONE)
        return false;
    // A window that is gone answers with an error, read as no property.
    return cardinals(c, named.first(), check, XCB_GET_PROPERTY_TYPE_ANY) == named;
}

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window)
{
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    return tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
}

// A device event of the input extension (version 2) as xcb hands it over:
// the first 32 bytes on the wire, then xcb's full sequence number, then the
// rest. Qt reads the mouse through these where the server has the extension;
// the layout is the protocol's, written out here since only the core
// protocol's xcb header is among the libraries the program is built on.
struct InputDeviceEvent {
    uint8_t responseType;
    uint8_t extension;
    uint16_t sequence;
    uint32_t length;
    uint16_t eventType;
    uint16_t deviceId;
    uint32_t time;
    uint32_t detail;
    xcb_window_t root;
    xcb_window_t event;
    xcb_window_t child;
    uint32_t fullSequence;
    // 16.16 fixed point
    int32_t rootX;
    int32_t rootY;
    int32_t eventX;
    int32_t eventY;
};
constexpr uint16_t inputButtonPress = 4;
constexpr uint32_t leftButton = 1;

uint8_t inputExtension(xcb_connection_t* c)
{
    static constexpr char name[] = "XInputExtension";
    const Reply<xcb_query_extension_reply_t> reply(
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof(name) - 1, name), nullptr));
    return reply && reply->present ? reply->major_opcode : 0;
}

} // namespace

namespace X11Windows {

std::optional<QMargins> frameExtents(WId window, std::chrono::milliseconds wait)
{
    xcb_connection_t* c = connection();
    if (c == nullptr || window == 0)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window);
    const xcb_atom_t extentsAtom = atom(c, "_NET_FRAME_EXTENTS");
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_window_t root = rootOf(c, id);
    // Only a running window manager that says it answers is asked; without
    // one (a bare X server, or one whose window manager has exited) there is
    // no frame to wait for.
    if (!windowManagerRuns(c, root) || !cardinals(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM).contains(request))
        return std::nullopt;

    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = id;
    ask.type = request;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ask));
    xcb_flush(c);
    // The answer is a property on the window. Read directly rather than
    // through Qt's event queue, which does not run while the window is shown.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const QList<uint32_t> extents = cardinals(c, id, extentsAtom, XCB_ATOM_CARDINAL);
        if (extents.size() == 4) {
            // left, right, top, bottom
            return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        QThread::msleep(5);
    }
}

std::optional<WId> closeRequest(const QByteArray& eventType, void* message)
{
    if (eventType != "xcb_generic_event_t")
        return std::nullopt;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return std::nullopt;
    const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
    xcb_connection_t* c = connection();
    if (c == nullptr || client->format != 32)
        return std::nullopt;
    static const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    static const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    if (client->type != protocols || client->data.data32[0] != deleteWindow)
        return std::nullopt;
    return WId(client->window);
}

std::optional<Press> leftPress(const QByteArray& eventType, void* message)
{
    if (eventType != "xcb_generic_event_t")
        return std::nullopt;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_BUTTON_PRESS) {
        const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
        if (press->detail != leftButton)
            return std::nullopt;
        return Press{WId(press->event), QPoint(press->event_x, press->event_y), press->time};
    }
    if (type != XCB_GE_GENERIC)
        return std::nullopt;
    xcb_connection_t* c = connection();
    if (c == nullptr)
        return std::nullopt;
    static const uint8_t extension = inputExtension(c);
    const auto* device = reinterpret_cast<const InputDeviceEvent*>(event);
    if (extension == 0 || device->extension != extension || device->eventType != inputButtonPress
        || device->detail != leftButton)
        return std::nullopt;
    return Press{WId(device->event), QPoint(device->eventX >> 16, device->eventY >> 16), device->time};
}

} // namespace X11Windows
