// TForm1: the search panel. The store does the matching; the title list shows what it found.
#include "app/unit2.h"
#include "platform/qt/QtText.h"
#include "ui_unit2.h"

void TForm1::Button16Click() {
    m_ui->Panel5->setVisible(m_ui->Panel5->isHidden());
}

void TForm1::Button18Click() {
    m_ui->Panel5->hide();
}

void TForm1::Button15Click() {
    if (!m_store) return;
    TLineList Found;
    m_store->Search(FromQ(m_ui->Edit2->text()), m_ui->CheckBox5->isChecked(), m_ui->CheckBox6->isChecked(),
                    &Found);
    FillTitles(std::move(Found));
    m_titlesFound = true;
}
