#include "core/initext.h"

namespace {

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// One value as QSettings escapes it. Byte arrays stay in Latin-1 and escape everything
// above 0x7E as \x; text goes out as UTF-8. A \x or \0 escape reads as many hex digits
// as follow it, so a hex digit right after one is escaped too. Values holding a list
// separator or a blank at either end are quoted.
void appendEscaped(const QString &value, bool latin1, QByteArray &out)
{
    const qsizetype start = out.size();
    bool needsQuotes = false;
    bool escapeHexDigit = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        if (c == u';' || c == u',' || c == u'=') {
            needsQuotes = true;
        }
        if (escapeHexDigit && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeHexDigit = false;
        switch (c) {
        case u'\0':
            out += "\\0";
            escapeHexDigit = true;
            break;
        case u'\a': out += "\\a"; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        case u'\v': out += "\\v"; break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(c);
            break;
        default:
            if (c <= 0x1F || (latin1 && c >= 0x7F)) {
                out += "\\x" + QByteArray::number(c, 16);
                escapeHexDigit = true;
            } else if (c < 0x80) {
                out += char(c);
            } else {
                // A character beyond the first plane is a pair of UTF-16 units.
                const qsizetype units =
                    value.at(i).isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
                out += QStringView(value).mid(i, units).toUtf8();
                i += units - 1;
            }
        }
    }
    if (needsQuotes
        || (out.size() > start && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// QSettings marks its own types with a leading '@', so text of its own that starts with
// one is written with a second, and text holding a NUL is wrapped as @String(...).
QString textValue(const QString &text)
{
    if (text.contains(QChar::Null)) {
        return QStringLiteral("@String(") + text + QLatin1Char(')');
    }
    if (text.startsWith(QLatin1Char('@'))) {
        return QLatin1Char('@') + text;
    }
    return text;
}

QByteArray withKey(const QString &key, const QByteArray &value)
{
    Q_ASSERT(!key.isEmpty() && key.toLatin1() == key.toUtf8());
    return "[General]\n" + key.toLatin1() + '=' + value + '\n';
}

} // namespace

QByteArray iniText(const QString &key, const QStringList &values)
{
    // An empty list would otherwise read back as one empty string.
    if (values.isEmpty()) {
        return withKey(key, "@Invalid()");
    }
    QByteArray out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        appendEscaped(textValue(values.at(i)), false, out);
    }
    return withKey(key, out);
}

QByteArray iniText(const QString &key, const QByteArray &value)
{
    QByteArray out;
    appendEscaped(QStringLiteral("@ByteArray(") + QString::fromLatin1(value) + QLatin1Char(')'),
                  true, out);
    return withKey(key, out);
}
