<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CLightingApp</name>
    <message>
        <source>Database connection fails, verify that the current path of the database !</source>
        <translation>数据库连接失败，请确认数据库的当前路径！</translation>
    </message>
    <message>
        <source>Compactdatabase OK ,restart softwaze.</source>
        <translation>压缩数据库成功，重新启动软件。</translation>
    </message>
</context>
</TS>
