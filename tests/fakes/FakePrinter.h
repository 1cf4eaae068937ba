// A recording printer for tests: it writes down every job, page and piece of text with its position,
// answers from a page and font of its own, and can fail on demand. With Through set it passes every
// call on to that printer (a real one printing to a PDF file) and records what it answered.
#pragma once

#include "base/Exception.h"
#include "platform/Printer.h"

#include <QStringList>

#include <string>

class TFakePrinter final : public Platform::TPrinter {
  public:
    /// The page and font this printer answers with, when not passing calls on.
    int Width = 1200, Height = 1000, LineHeight = 100;
    /// TextWidth gives this many dots per character.
    int CharWidth = 10;
    /// When set, BeginDoc fails with this message.
    std::string BeginFails;
    /// When positive, the TextOut call of this number (from 1) fails.
    int TextOutFails = 0;
    /// When set, every call goes on to this printer as well.
    Platform::TPrinter* Through = nullptr;

    /// What happened, in order: "begin <title>", "page <n>", "text <x>,<y> <text>", "end", "abort".
    QStringList Log;
    QFont Font;
    QColor Colour;
    int FontsSet = 0;

    void SetFont(const QFont& F, const QColor& C) override {
        Font = F;
        Colour = C;
        ++FontsSet;
        if (Through) Through->SetFont(F, C);
    }
    void BeginDoc(const QString& Title) override {
        if (!BeginFails.empty()) throw Exception(BeginFails);
        if (Through) Through->BeginDoc(Title);
        m_page = 1;
        m_texts = 0;
        Log << QStringLiteral("begin ") + Title;
    }
    void NewPage() override {
        if (Through) Through->NewPage();
        ++m_page;
        Log << QStringLiteral("page %1").arg(m_page);
    }
    void EndDoc() override {
        if (Through) Through->EndDoc();
        m_page = 0;
        Log << QStringLiteral("end");
    }
    void Abort() noexcept override {
        if (Through) Through->Abort();
        m_page = 0;
        Log << QStringLiteral("abort");
    }
    int PageNumber() const override { return Through ? Through->PageNumber() : m_page; }
    int PageWidth() const override { return Through ? Through->PageWidth() : Width; }
    int PageHeight() const override { return Through ? Through->PageHeight() : Height; }
    int FontHeight() const override { return Through ? Through->FontHeight() : LineHeight; }
    int TextWidth(const QString& Text) const override {
        return Through ? Through->TextWidth(Text) : CharWidth * static_cast<int>(Text.size());
    }
    void TextOut(int X, int Y, const QString& Text) override {
        if (++m_texts == TextOutFails) throw Exception("The printer ran out of paper");
        if (Through) Through->TextOut(X, Y, Text);
        Log << QStringLiteral("text %1,%2 %3").arg(X).arg(Y).arg(Text);
    }

  private:
    int m_page = 0;
    int m_texts = 0;
};
