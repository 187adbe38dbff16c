<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CScanDlg</name>
    <message>
        <source>Scan</source>
        <translation>扫描</translation>
    </message>
</context>
</TS>
