/*
 * Reads back the text of a toolkit-written PDF for tests. It counts the page objects, then
 * collects the bytes of every stream and inflates the Flate-encoded ones. From the ToUnicode CMaps
 * among them it builds one map from glyph code to character. Each content stream that shows text
 * then becomes one page string. The page count and the page strings come from separate scans, so
 * they need not agree.
 */
#pragma once
// Reading back the text of a PDF written by the toolkit, page by page (tests only).
#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <map>
#include <vector>

namespace pdftext {

// The text of each page of a PDF written by the toolkit: the content streams are inflated,
// and their glyph strings mapped back to characters through the fonts' ToUnicode maps.
struct PdfText {
    int pageCount = 0;
    std::vector<QString> pages;
};

// qUncompress wants a 4-byte big-endian expected size in front of the zlib data, and a PDF Flate
// stream has none. The guess is eight times the input plus 1024, so a 1000-byte stream is given
// 9024.
inline QByteArray Inflate(const QByteArray& data)
{
    QByteArray withSize(4, '\0');
    const quint32 guess = static_cast<quint32>(data.size()) * 8 + 1024;
    withSize[0] = char(guess >> 24);
    withSize[1] = char(guess >> 16);
    withSize[2] = char(guess >> 8);
    withSize[3] = char(guess);
    return qUncompress(withSize + data);
}

inline PdfText ReadPdfText(const QString& path)
{
    PdfText result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QByteArray pdf = file.readAll();
    // The trailing newline keeps "/Type /Pages" from being counted.
    result.pageCount = static_cast<int>(pdf.count("/Type /Page\n"));

    std::vector<QByteArray> streams;
    // The [^d] keeps "endstream" from matching. Latin-1 maps each byte to one character, so the
    // match offsets index the QByteArray directly.
    QRegularExpression streamStart(QStringLiteral("[^d]stream\r?\n"));
    const QString text = QString::fromLatin1(pdf);
    auto it = streamStart.globalMatch(text);
    while (it.hasNext()) {
        auto m = it.next();
        const qsizetype begin = m.capturedEnd();
        const qsizetype end = pdf.indexOf("endstream", begin);
        if (end < 0)
            break;
        const QByteArray raw = pdf.mid(begin, end - begin);
        // The stream dictionary comes before the stream keyword, so the 200 bytes in front of the
        // match are searched for the filter.
        const QByteArray head = pdf.mid(std::max<qsizetype>(0, m.capturedStart() - 200), 200);
        streams.push_back(head.contains("/FlateDecode") ? Inflate(raw) : raw);
    }

    std::map<int, char32_t> glyphs;
    // Only the array form of bfrange with 4-digit codes is read, and codes count up from the first
    // one. For example, <0003> <0005> [<0041> <0042> <0043>] maps code 3 to A, 4 to B and 5 to C.
    QRegularExpression range(QStringLiteral("<([0-9A-Fa-f]{4})> <([0-9A-Fa-f]{4})> \\[([^\\]]*)\\]"));
    QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]{4})>"));
    for (const QByteArray& s : streams) {
        if (!s.contains("begincmap"))
            continue;
        auto rit = range.globalMatch(QString::fromLatin1(s));
        while (rit.hasNext()) {
            auto m = rit.next();
            int code = m.captured(1).toInt(nullptr, 16);
            auto hit = hex.globalMatch(m.captured(3));
            while (hit.hasNext())
                glyphs[code++] = static_cast<char32_t>(hit.next().captured(1).toUInt(nullptr, 16));
        }
    }
    // Each hex string shown with Tj is read as 2-byte glyph codes. Codes without a mapping are
    // dropped, and a tab becomes a space.
    QRegularExpression shown(QStringLiteral("<([0-9A-Fa-f]+)> Tj"));
    for (const QByteArray& s : streams) {
        if (!s.contains(" Tj"))
            continue;
        QString page;
        auto sit = shown.globalMatch(QString::fromLatin1(s));
        while (sit.hasNext()) {
            const QString codes = sit.next().captured(1);
            for (int i = 0; i + 4 <= codes.size(); i += 4) {
                auto g = glyphs.find(codes.mid(i, 4).toInt(nullptr, 16));
                if (g == glyphs.end())
                    continue;
                char32_t c = g->second == U'\t' ? U' ' : g->second;
                page += QString::fromUcs4(&c, 1);
            }
        }
        result.pages.push_back(page);
    }
    return result;
}

} // namespace pdftext
