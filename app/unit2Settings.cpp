// TForm1: the settings that outlive the program. The window font, chosen with "Font" and kept in the
// user's registry hive, and Place1, which keeps the window's size, place and show state in the machine's
// hive; "Save place" switches the saving at close on and off.
#include "app/unit2.h"

#include "platform/Dialogs.h"
#include "platform/WindowPlacements.h"
#include "platform/qt/QtFont.h"
#include "registry/Registry.h"
#include "ui_unit2.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

const std::string FontKey = "Software\\QXV\\Diziravu";
const std::string FontValue = "Font";

// The designed window font: Arial, 12 pixels, grey, ANSI character set.
Platform::TFontRecord DesignedFont() {
    Platform::TFontDesc Font;
    Font.Name = "Arial";
    Font.Height = -12;
    Font.Weight = Platform::FW_NORMAL;
    Font.CharSet = Platform::ANSI_CHARSET;
    Font.Color = Platform::RGB(128, 128, 128);
    return Platform::FontRecordFromDesc(Font);
}

} // namespace

void TForm1::CreateSettings() {
    SetWindowFont(DesignedFont());
    m_placement = m_services.Placements.ForWindow(*this);
    m_place = std::make_unique<TPlace>(*m_placement, m_services.Hives, FromQ(windowTitle()));
    m_ui->CheckBox3->installEventFilter(this);
}

void TForm1::SetWindowFont(const Platform::TFontRecord& Font) {
    const QFont Shown = Platform::FontFromLogFont(Font.LogFont, m_services.Locale);
    const QColor Colour = Platform::QColorFromColor(Font.Color, QGuiApplication::palette());
    m_font = Font;
    m_windowFont = Shown;
    m_windowFontColour = Colour;
    // The controls without a font of their own follow the window font; the other buttons and check
    // boxes keep their copy of the designed one.
    for (QWidget* W : {static_cast<QWidget*>(m_ui->ListBox2), static_cast<QWidget*>(m_ui->ListBox1),
                       static_cast<QWidget*>(m_ui->ComboBox2), static_cast<QWidget*>(m_ui->Edit1),
                       static_cast<QWidget*>(m_ui->Memo1), static_cast<QWidget*>(m_ui->Button17)}) {
        W->setFont(Shown);
        QPalette P = W->palette();
        for (auto Group : {QPalette::Active, QPalette::Inactive})
            for (auto Role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                P.setColor(Group, Role, Colour);
        W->setPalette(P);
    }
}

void TForm1::LoadFont() {
    Platform::TRegistry Registry(m_services.Hives);
    Registry.SetRootKey(Platform::HKEY_CURRENT_USER);
    Platform::TFontRecord Font = m_font;
    Platform::ReadFontFromRegistry(Registry, FontKey, FontValue, Font);
    if (Font != m_font) SetWindowFont(Font);
}

void TForm1::Button9Click() {
    QFont Font = m_windowFont;
    QColor Colour = m_windowFontColour;
    if (!m_dialogs.ChooseFont(Font, Colour)) return;
    Platform::TRegistry Registry(m_services.Hives);
    Registry.SetRootKey(Platform::HKEY_CURRENT_USER);
    Platform::TFontRecord Chosen;
    Chosen.LogFont =
        Platform::LogFontFromFont(Font, logicalDpiY(), m_font.LogFont.lfCharSet, m_services.Locale);
    // A system colour stays one while the user keeps it.
    Chosen.Color = Colour == m_windowFontColour ? m_font.Color : Platform::ColorFromQColor(Colour);
    SetWindowFont(Chosen);
    Platform::WriteFontToRegistry(Registry, FontKey, FontValue, m_font);
}

void TForm1::CheckBox3MouseUp() {
    m_place->Enabled = m_ui->CheckBox3->isChecked();
}
