<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ForwardingPage</name>
    <message><source>OK.</source><translation>成功.</translation></message>
    <message><source>Failure.</source><translation>失败.</translation></message>
</context>
</TS>
