<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CGearListPage</name>
    <message><source>Right menu operation,or double click to read</source><translation>右键菜单操作,或双击读取</translation></message>
    <message><source>Dtr</source><translation>Dtr</translation></message>
    <message><source>Variable</source><translation>变量</translation></message>
    <message><source>Value</source><translation>值</translation></message>
    <message><source>Related</source><translation>相关</translation></message>
    <message><source>Colour</source><translation>颜色</translation></message>
    <message><source>Read</source><translation>读取</translation></message>
    <message><source>Setting</source><translation>设置</translation></message>
    <message><source>RemoveColourScene</source><translation>删除颜色场景</translation></message>
    <message><source>The resource does not support to read!</source><translation>该资源不支持读取!</translation></message>
    <message><source> ...OK.</source><translation> ...成功.</translation></message>
    <message><source>Failure.</source><translation>失败.</translation></message>
</context>
<context>
    <name>CSlaveVerDT8Sence</name>
    <message><source>Right menu operation,or double click to read</source><translation>右键菜单操作,或双击读取</translation></message>
    <message><source>General</source><translation>常规</translation></message>
    <message><source>Group</source><translation>组</translation></message>
    <message><source>Scene %1</source><translation>场景%1</translation></message>
    <message><source>Power On Level</source><translation>上电亮度</translation></message>
    <message><source>System Failure Level</source><translation>系统故障亮度</translation></message>
    <message><source>Max Level</source><translation>最大亮度</translation></message>
    <message><source>Min Level</source><translation>最小亮度</translation></message>
    <message><source>Fade Time</source><translation>渐变时间</translation></message>
    <message><source>Fade Rate</source><translation>渐变速率</translation></message>
    <message><source>&gt;Read resource variables %1... </source><translation>&gt;读取资源变量%1... </translation></message>
    <message><source>&gt;Read colour type %1... </source><translation>&gt;读取颜色类型%1... </translation></message>
    <message><source>&gt;Read colour level %1... </source><translation>&gt;读取颜色值%1... </translation></message>
    <message><source>&gt;Setting resource variables colour %1%2... </source><translation>&gt;设置资源变量颜色%1%2... </translation></message>
    <message><source>&gt;Setting resource variables value %1%2... </source><translation>&gt;设置资源变量值%1%2... </translation></message>
    <message><source>&gt;Remove resource %1 ... </source><translation>&gt;删除资源%1 ... </translation></message>
</context>
<context>
    <name>ProperSlaveDt8Ver</name>
    <message><source>Right menu operation,or double click to read</source><translation>右键菜单操作,或双击读取</translation></message>
    <message><source>RGBWAF Control</source><translation>RGBWAF控制</translation></message>
    <message><source>Tc Coolest</source><translation>最冷色温</translation></message>
    <message><source>Tc Physical Coolest</source><translation>物理最冷色温</translation></message>
    <message><source>Tc Warmest</source><translation>最暖色温</translation></message>
    <message><source>Tc Physical Warmest</source><translation>物理最暖色温</translation></message>
    <message><source>Gear Features/Status</source><translation>设备特性/状态</translation></message>
    <message><source>Colour Status</source><translation>颜色状态</translation></message>
    <message><source>Colour Type Features</source><translation>颜色类型特性</translation></message>
    <message><source>Assigned Colour Channel 0</source><translation>通道0颜色</translation></message>
    <message><source>Assigned Colour Channel 1</source><translation>通道1颜色</translation></message>
    <message><source>Assigned Colour Channel 2</source><translation>通道2颜色</translation></message>
    <message><source>Assigned Colour Channel 3</source><translation>通道3颜色</translation></message>
    <message><source>&gt;Read colour variables %1... </source><translation>&gt;读取颜色变量%1... </translation></message>
    <message><source>&gt;Setting resource colour %1 =%2... </source><translation>&gt;设置资源颜色%1 =%2... </translation></message>
</context>
<context>
    <name>TcKelvinToMirek</name>
    <message><source>Note: Kelvin Warmest must less than Kelvin Coolest</source><translation>注意: 最暖色温必须低于最冷色温</translation></message>
    <message><source>Value out of range,range is 15.26 - 1000000</source><translation>数值超出范围,范围是15.26 - 1000000</translation></message>
</context>
</TS>
