// The words of a PDF file as pdftotext reads them back, for the tests that print into PDF files.
#pragma once

#include <QList>
#include <QString>

/// A word and its box on the page, in points from the top left corner.
struct TPdfWord {
    QString Text;
    double XMin, YMin, XMax, YMax;
};

/// The words of the PDF file at Path, page by page (pdftotext -bbox).
QList<QList<TPdfWord>> PdfWords(const QString& Path);
