<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CLightingApp</name>
    <message>
        <source>Missing files, failure!</source>
        <translation>文件丢失，失败！</translation>
    </message>
    <message>
        <source>Project data loss or damage, open failed!</source>
        <translation>工程数据丢失或损坏，打开失败！</translation>
    </message>
</context>
</TS>
