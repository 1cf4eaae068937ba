// Window messages for tests: the windows in memory as the program keeps them, every call to the
// service recorded, and clipboard changes played by the test.
#pragma once

#include "platform/qt/WindowList.h"

#include <string>
#include <vector>

class TFakeWindowMessages final : public Platform::TWindowList {
  public:
    struct TCall {
        std::string What;
        Platform::HWND Wnd = 0;
        Platform::UINT Msg = 0;
        Platform::WPARAM WParam = 0;
        Platform::LPARAM LParam = 0;
        bool operator==(const TCall&) const = default;
    };
    /// SendMessage, SetWindowLong, SetClipboardViewer and ChangeClipboardChain calls, in order (those the
    /// list makes itself included). ChangeClipboardChain records Remove as Wnd and Next as WParam.
    std::vector<TCall> Calls;

    /// Plays a change of the clipboard's contents.
    void ClipboardChanged() { DrawClipboard(); }

    /// How many recorded calls are What, with message Msg when it is not 0.
    int Count(const std::string& What, Platform::UINT Msg = 0) const {
        int N = 0;
        for (const TCall& C : Calls)
            N += C.What == What && (Msg == 0 || C.Msg == Msg);
        return N;
    }

    Platform::LRESULT SendMessage(Platform::HWND Wnd, Platform::UINT Msg, Platform::WPARAM WParam,
                                  Platform::LPARAM LParam) override {
        Calls.push_back({"SendMessage", Wnd, Msg, WParam, LParam});
        return TWindowList::SendMessage(Wnd, Msg, WParam, LParam);
    }
    Platform::WNDPROC SetWindowLong(Platform::HWND Wnd, int Index, Platform::WNDPROC NewProc) override {
        Calls.push_back({"SetWindowLong", Wnd, 0, 0, Index});
        return TWindowList::SetWindowLong(Wnd, Index, std::move(NewProc));
    }
    Platform::HWND SetClipboardViewer(Platform::HWND Wnd) override {
        Calls.push_back({"SetClipboardViewer", Wnd});
        return TWindowList::SetClipboardViewer(Wnd);
    }
    bool ChangeClipboardChain(Platform::HWND Remove, Platform::HWND Next) override {
        Calls.push_back({"ChangeClipboardChain", Remove, 0, Next});
        return TWindowList::ChangeClipboardChain(Remove, Next);
    }
};
