<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CSceneControl</name>
    <message>
        <source>Select the scene number in the following:</source>
        <comment>store the actual level</comment>
        <translation>在下面选择需要设置的场景号：</translation>
    </message>
    <message>
        <source>Select the scene number in the following:</source>
        <comment>delete a scene</comment>
        <translation>在下面选择需要删除的场景号：</translation>
    </message>
    <message>
        <source>Select the scene number in the following:</source>
        <comment>go to a scene</comment>
        <translation>在下面选择需要开启的场景号：</translation>
    </message>
</context>
</TS>
