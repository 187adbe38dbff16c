<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CDaliPropertyScene</name>
    <message><source>Scene</source><translation>场景</translation></message>
    <message><source>Scene %1</source><translation>场景%1</translation></message>
    <message><source>Read</source><translation>读取</translation></message>
    <message><source>Save</source><translation>保存</translation></message>
    <message><source>&gt;Read Scene ... </source><translation>&gt;读取场景 ... </translation></message>
    <message><source>&gt;Save Scene ... </source><translation>&gt;保存场景 ... </translation></message>
    <message><source>OK.</source><translation>成功.</translation></message>
    <message><source>Failure.</source><translation>失败.</translation></message>
</context>
</TS>
