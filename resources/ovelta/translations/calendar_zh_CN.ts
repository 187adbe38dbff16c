<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CTimeControl</name>
    <message>
        <source>0: Mean not use the timer function</source>
        <translation>0: 表示不使用定时功能</translation>
    </message>
    <message>
        <source>1 ~ 7:Mean use of timer tables T1 ~ T7</source>
        <translation>1 ~ 7:表示使用定时表 T1 ~ T7</translation>
    </message>
    <message>
        <source>Double-click to edit</source>
        <translation>双击编辑</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>提示</translation>
    </message>
</context>
</TS>
