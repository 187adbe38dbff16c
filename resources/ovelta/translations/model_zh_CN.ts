<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CMainFrame</name>
    <message>
        <source> online.</source>
        <translation> 在线.</translation>
    </message>
    <message>
        <source> offline.</source>
        <translation> 离线.</translation>
    </message>
    <message>
        <source> Reset.</source>
        <translation> 复位.</translation>
    </message>
    <message>
        <source> Upgrade success..</source>
        <translation> 升级成功..</translation>
    </message>
    <message>
        <source> Upgrade success.</source>
        <translation> 升级成功.</translation>
    </message>
    <message>
        <source> Open  port success. </source>
        <translation> 打开端口成功. </translation>
    </message>
</context>
</TS>
