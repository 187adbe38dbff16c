#!/usr/bin/env bash
# The translation check on a small tree: a text with its finished entry passes; a text the .ts
# files lack, one passed through a file's own wrapper, and an entry left unfinished fail; a
# lambda that picks its context at run time is not taken for the class's texts.
set -u
check=$1
tools=${2:-/usr/lib/qt6/bin}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/app "$tree"/resources/ovelta/translations
cat > "$tree"/app/Window.h <<'CPP'
#include <QObject>
class CWindow : public QObject {
    Q_OBJECT
public:
    void Show();
};
CPP
cat > "$tree"/app/Window.cpp <<'CPP'
#include "app/Window.h"
#include <QCoreApplication>
namespace {
QString Tr(const char* text)
{
    return QCoreApplication::translate("CPage", text);
}
} // namespace
void CWindow::Show()
{
    tr("Open");
    Tr("Wrapped");
    const QString ctx = QStringLiteral("CElsewhere");
    const auto tr = [&ctx](const char* text) { return QCoreApplication::translate(ctx.toLatin1().constData(), text); };
    tr("Chosen at run time");
}
CPP
ts() { # file, then context:source:translation ("" translation: unfinished)
    local file=$1; shift
    {
        echo '<?xml version="1.0" encoding="utf-8"?>'
        echo '<!DOCTYPE TS>'
        echo '<TS version="2.1" language="zh_CN">'
        for e in "$@"; do
            IFS=: read -r c s t <<<"$e"
            echo "<context><name>$c</name><message><source>$s</source>"
            if [ -n "$t" ]; then echo "<translation>$t</translation>"; else echo '<translation type="unfinished"></translation>'; fi
            echo '</message></context>'
        done
        echo '</TS>'
    } > "$tree/resources/ovelta/translations/$file"
}
fail=0
expect() { # name, expected exit, expected text or ""
    out=$(bash "$check" "$tree" "$tools" 2>&1); rc=$?
    if [ "$rc" -ne "$2" ] || { [ -n "$3" ] && ! grep -qF "$3" <<<"$out"; }; then
        echo "FAIL $1: exit $rc, output:"; echo "$out"; fail=1
    else
        echo "ok   $1"
    fi
}
ts a_zh_CN.ts "CWindow:Open:打开" "CPage:Wrapped:包装"
expect "every text with its finished entry passes" 0 "ovelta: every text found has a finished Chinese entry"
ts a_zh_CN.ts "CPage:Wrapped:包装"
expect "a missing entry fails" 1 'app/Window.cpp:11: CWindow: "Open"'
ts a_zh_CN.ts "CWindow:Open:打开"
expect "a text of a wrapper is checked too" 1 'CPage: "Wrapped"'
ts a_zh_CN.ts "CWindow:Open:打开"
ts b_zh_CN.ts "CPage:Wrapped:"
expect "an unfinished entry fails, in any of the files" 1 'CPage: "Wrapped"'
exit $fail
