/*
 * Turns the HTML that pdftotext prints into one list of words per page, by scanning for page and
 * word tags in document order.
 */
#include "tests/support/PdfWords.h"

#include "tests/support/Programs.h"

#include <QRegularExpression>

QList<QList<TPdfWord>> PdfWords(const QString& Path) {
    const QString Html = QString::fromUtf8(
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Path, QStringLiteral("-")}, {}, 30000));
    static const QRegularExpression Tag(QString::fromLatin1(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<QList<TPdfWord>> Pages;
    for (auto It = Tag.globalMatch(Html); It.hasNext();) {
        const auto M = It.next();
        if (M.captured(0).startsWith(QStringLiteral("<page"))) {
            // A page tag opens an empty list, so a page without words keeps its place: two words,
            // then a blank page, give lists of 2 and 0.
            Pages.append(QList<TPdfWord>());
        } else if (!Pages.isEmpty()) {
            Pages.back().append({M.captured(5), M.captured(1).toDouble(), M.captured(2).toDouble(),
                                 M.captured(3).toDouble(), M.captured(4).toDouble()});
        }
    }
    return Pages;
}
