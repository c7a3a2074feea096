#pragma once

// What a PDF's reader sees: the boxes of its words, read with poppler.

#include <QRectF>
#include <QString>
#include <QStringList>

#include <poppler-qt6.h>

#include <memory>

namespace qelvan::testing {

// Words whose box ends outside the printable part of their page (the page
// less `insetMm` on every side: what office printers cannot reach), each as
// "page N: word"; "unreadable" when the file does not open.
inline QStringList WordsOutsidePrintablePage(const QString& path, double insetMm = 4)
{
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    if (!pdf || pdf->isLocked())
        return {"unreadable: " + path};
    const double inset = insetMm * 72 / 25.4; // points
    QStringList outside;
    for (int i = 0; i < pdf->numPages(); ++i) {
        std::unique_ptr<Poppler::Page> page = pdf->page(i);
        const QRectF printable
            = QRectF(QPointF(0, 0), page->pageSizeF()).adjusted(inset, inset, -inset, -inset);
        for (const std::unique_ptr<Poppler::TextBox>& word : page->textList())
            if (!printable.contains(word->boundingBox()))
                outside << QString("page %1: %2").arg(i + 1).arg(word->text());
    }
    return outside;
}

} // namespace qelvan::testing
