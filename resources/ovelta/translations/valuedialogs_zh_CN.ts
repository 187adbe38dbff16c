<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>SettingComVariable</name>
    <message>
        <source>Value:</source>
        <translation>数值:</translation>
    </message>
    <message>
        <source>Colour type:</source>
        <translation>颜色类型:</translation>
    </message>
    <message>
        <source>Get Colour Value</source>
        <translation>获取颜色值</translation>
    </message>
    <message>
        <source> setting variables</source>
        <translation> 设置变量</translation>
    </message>
    <message>
        <source>TC Value:</source>
        <translation>色温值:</translation>
    </message>
    <message>
        <source>Red Value:</source>
        <translation>红色值:</translation>
    </message>
    <message>
        <source>Green Value:</source>
        <translation>绿色值:</translation>
    </message>
    <message>
        <source>Blue Value:</source>
        <translation>蓝色值:</translation>
    </message>
    <message>
        <source>White Value:</source>
        <translation>白色值:</translation>
    </message>
    <message>
        <source>Control type:</source>
        <translation>控制类型:</translation>
    </message>
</context>
<context>
    <name>CRGBWAF_ControlType</name>
    <message>
        <source>Select as linked</source>
        <translation>选择为关联</translation>
    </message>
    <message>
        <source>Output channel 0 /Red</source>
        <translation>输出通道0 /红</translation>
    </message>
    <message>
        <source>Output channel 1 /Green</source>
        <translation>输出通道1 /绿</translation>
    </message>
    <message>
        <source>Output channel 2 /Blue</source>
        <translation>输出通道2 /蓝</translation>
    </message>
    <message>
        <source>Output channel 3 /White</source>
        <translation>输出通道3 /白</translation>
    </message>
    <message>
        <source>Output channel 4 /Amber</source>
        <translation>输出通道4 /琥珀</translation>
    </message>
    <message>
        <source>Output channel 5 /Freecolour</source>
        <translation>输出通道5 /自由色</translation>
    </message>
    <message>
        <source>Control type:</source>
        <translation>控制类型:</translation>
    </message>
    <message>
        <source>ChannelControl</source>
        <translation>通道控制</translation>
    </message>
    <message>
        <source>ColourControl</source>
        <translation>颜色控制</translation>
    </message>
    <message>
        <source>NormalisedControl</source>
        <translation>归一化控制</translation>
    </message>
    <message>
        <source>(Reserved)</source>
        <translation>(保留)</translation>
    </message>
</context>
<context>
    <name>CSetDt8AutoActive</name>
    <message>
        <source>Please select the Auto Active function:</source>
        <translation>请选择自动激活功能:</translation>
    </message>
</context>
<context>
    <name>CSetRGBWColour</name>
    <message>
        <source>Please select the colour:</source>
        <translation>请选择颜色:</translation>
    </message>
</context>
</TS>
