// Message maps: tables from (message, notification, control id) to a member
// handler, searched before the dialog's default handling.
#pragma once

#include "platform/Afx.h"

#include <span>

struct MSGARGS {
    UINT nID = 0; // control id, or the system command
    NMHDR* pNMHDR = nullptr;
    LRESULT* pResult = nullptr;
    LPARAM lParam = 0;
};

struct MessageMapEntry {
    UINT message; // WM_COMMAND, WM_NOTIFY, WM_SYSCOMMAND, WM_PAINT or WM_QUERYDRAGICON
    UINT code;    // BN_CLICKED, TTN_NEEDTEXT; 0 for the others
    int id;       // the control, or kAnyControl
    void (*handler)(CWnd& target, const MSGARGS& args);
};

using MessageMap = std::span<const MessageMapEntry>;

inline constexpr int kAnyControl = -0x10000;

namespace message_map_detail {
template <class F>
struct MemberOf;
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...)> {
    using type = C;
};
template <auto F>
using ClassOf = typename MemberOf<decltype(F)>::type;
} // namespace message_map_detail

// void OnSomething(): a click of a button.
template <auto F>
constexpr MessageMapEntry ON_BN_CLICKED(int id)
{
    return {WM_COMMAND, BN_CLICKED, id,
            [](CWnd& target, const MSGARGS&) { (static_cast<message_map_detail::ClassOf<F>&>(target).*F)(); }};
}

// BOOL OnToolTipNeedText(UINT id, NMHDR* pNMHDR, LRESULT* pResult), any tool.
template <auto F>
constexpr MessageMapEntry ON_TTN_NEEDTEXT()
{
    return {WM_NOTIFY, TTN_NEEDTEXT, kAnyControl, [](CWnd& target, const MSGARGS& args) {
                (static_cast<message_map_detail::ClassOf<F>&>(target).*F)(args.nID, args.pNMHDR, args.pResult);
            }};
}

// void OnPaint(); calling CWnd::OnPaint asks for the platform's own painting.
template <auto F>
constexpr MessageMapEntry ON_WM_PAINT()
{
    return {WM_PAINT, 0, kAnyControl,
            [](CWnd& target, const MSGARGS&) { (static_cast<message_map_detail::ClassOf<F>&>(target).*F)(); }};
}

// IconHandle OnQueryDragIcon(): the icon shown while the minimised window is dragged.
template <auto F>
constexpr MessageMapEntry ON_WM_QUERYDRAGICON()
{
    return {WM_QUERYDRAGICON, 0, kAnyControl, [](CWnd& target, const MSGARGS& args) {
                *args.pResult = (static_cast<message_map_detail::ClassOf<F>&>(target).*F)();
            }};
}

// void OnSysCommand(UINT nID, LPARAM lParam); calling CWnd::OnSysCommand asks
// for the platform's default handling.
template <auto F>
constexpr MessageMapEntry ON_WM_SYSCOMMAND()
{
    return {WM_SYSCOMMAND, 0, kAnyControl, [](CWnd& target, const MSGARGS& args) {
                (static_cast<message_map_detail::ClassOf<F>&>(target).*F)(args.nID, args.lParam);
            }};
}
