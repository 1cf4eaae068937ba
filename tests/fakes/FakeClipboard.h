// A clipboard for tests: holds whatever blocks the test puts on it (text in either format, a picture,
// a block without its NUL), refuses to open on demand, counts opens and closes, and reports each change
// inside the write, as the system clipboard does on X11 for the program's own writes.
#pragma once

#include "platform/Clipboard.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

class TFakeClipboard final : public Platform::TClipboard {
  public:
    /// A format no text is offered as.
    static constexpr Platform::UINT CF_DIB = 8;

    explicit TFakeClipboard(std::function<void()> OnEveryChange = {}) : OnChange(std::move(OnEveryChange)) {}

    /// Called inside every change of the contents.
    std::function<void()> OnChange;
    /// The next this many Opens (and writes) fail with "Cannot open clipboard".
    int RefuseOpens = 0;
    /// Outermost Opens that succeeded, and outermost Closes.
    int Opens = 0, Closes = 0;
    /// The texts written with SetUnicodeText, in order.
    std::vector<std::u16string> Writes;

    /// A CF_UNICODETEXT block holding Text, with its NUL unless Terminated is false.
    static Platform::TGlobalBlock UnicodeBlock(std::u16string_view Text, bool Terminated = true) {
        Platform::TGlobalBlock Block((Text.size() + (Terminated ? 1 : 0)) * sizeof(char16_t), std::byte{0});
        if (!Text.empty()) std::memcpy(Block.data(), Text.data(), Text.size() * sizeof(char16_t));
        return Block;
    }
    /// A CF_TEXT block holding Text and its NUL.
    static Platform::TGlobalBlock AnsiBlock(std::string_view Text) {
        Platform::TGlobalBlock Block(Text.size() + 1, std::byte{0});
        if (!Text.empty()) std::memcpy(Block.data(), Text.data(), Text.size());
        return Block;
    }

    /// Another program puts these blocks on the clipboard.
    void Put(std::map<Platform::UINT, Platform::TGlobalBlock> Blocks) {
        m_formats = std::move(Blocks);
        if (OnChange) OnChange();
    }
    void PutUnicode(std::u16string_view Text) { Put({{Platform::CF_UNICODETEXT, UnicodeBlock(Text)}}); }
    void PutPicture() { Put({{CF_DIB, Platform::TGlobalBlock(64, std::byte{0x7F})}}); }
    /// The UTF-16 text the clipboard holds (its block up to the first NUL); empty when none.
    std::u16string UnicodeText() const {
        auto It = m_formats.find(Platform::CF_UNICODETEXT);
        if (It == m_formats.end()) return {};
        std::u16string Text(It->second.size() / sizeof(char16_t), u'\0');
        std::memcpy(Text.data(), It->second.data(), Text.size() * sizeof(char16_t));
        return Text.substr(0, Text.find(u'\0'));
    }
    /// How deeply the clipboard is open.
    int Depth() const { return m_depth; }

    void Open() override {
        if (m_depth == 0) {
            if (RefuseOpens > 0) {
                --RefuseOpens;
                throw Platform::EClipboardException("Cannot open clipboard");
            }
            m_open = m_formats;
            ++Opens;
        }
        ++m_depth;
    }
    void Close() override {
        if (m_depth == 0) return;
        if (--m_depth == 0) {
            m_open.clear();
            ++Closes;
        }
    }
    bool HasFormat(Platform::UINT Format) override {
        const auto& Formats = m_depth > 0 ? m_open : m_formats;
        if (Format == Platform::CF_TEXT || Format == Platform::CF_UNICODETEXT)
            return Formats.count(Platform::CF_TEXT) || Formats.count(Platform::CF_UNICODETEXT);
        return Formats.count(Format) != 0;
    }
    const Platform::TGlobalBlock* GetClipboardData(Platform::UINT Format) override {
        if (m_depth == 0) throw Platform::EClipboardException("Clipboard is not open");
        auto It = m_open.find(Format);
        return It == m_open.end() ? nullptr : &It->second;
    }
    void SetUnicodeText(std::u16string_view Text) override {
        if (RefuseOpens > 0) {
            --RefuseOpens;
            throw Platform::EClipboardException("Cannot open clipboard");
        }
        Writes.emplace_back(Text);
        Put({{Platform::CF_UNICODETEXT, UnicodeBlock(Text)}});
    }

  private:
    std::map<Platform::UINT, Platform::TGlobalBlock> m_formats;
    // The contents as they were at the outermost Open.
    std::map<Platform::UINT, Platform::TGlobalBlock> m_open;
    int m_depth = 0;
};
