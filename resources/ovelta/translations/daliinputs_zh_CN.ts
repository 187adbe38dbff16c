<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ForwardingPage</name>
    <message><source>OK.</source><translation>成功.</translation></message>
    <message><source>Failure.</source><translation>失败.</translation></message>
</context>
<context>
    <name>CDALIKey</name>
    <message><source>Key Number</source><translation>按键号</translation></message>
    <message><source>Targer</source><translation>目标</translation></message>
    <message><source>Address</source><translation>地址</translation></message>
    <message><source>OnValue</source><translation>开启值</translation></message>
    <message><source>Short</source><translation>短按</translation></message>
    <message><source>Long</source><translation>长按</translation></message>
    <message><source>Report</source><translation>上报</translation></message>
    <message><source>Read</source><translation>读取</translation></message>
    <message><source>Save</source><translation>保存</translation></message>
    <message><source>TcCoolest</source><translation>最冷色温</translation></message>
    <message><source>TcWarmest</source><translation>最暖色温</translation></message>
    <message><source>&gt;Read Key%1 Variables ... </source><translation>&gt;读取Key%1参数 ... </translation></message>
    <message><source>&gt;Save Key%1 Variables ... </source><translation>&gt;保存Key%1参数 ... </translation></message>
    <message><source>Data error! the Coolest must be less than or equal to Warmest,and not equal to zero.</source><translation>参数错误! 最冷值要小于或者等于最暖值,而且不能为0.</translation></message>
</context>
<context>
    <name>CDaliPir</name>
    <message><source>CDS/Max Level</source><translation>CDS/最大亮度</translation></message>
    <message><source>CDS/Min Level</source><translation>CDS/最小亮度</translation></message>
    <message><source>Delay/Fade Time</source><translation>延时/渐变时间</translation></message>
    <message><source>Report</source><translation>上报</translation></message>
    <message><source>CDS Value</source><translation>CDS值</translation></message>
    <message><source>Query</source><translation>查询</translation></message>
    <message><source>Read</source><translation>读取</translation></message>
    <message><source>Save</source><translation>保存</translation></message>
    <message><source>Query CDS Value</source><translation>查询CDS值</translation></message>
    <message><source>&gt;Read Variables ... </source><translation>&gt;读取参数 ... </translation></message>
    <message><source>&gt;SaveVariables ... </source><translation>&gt;保存参数 ... </translation></message>
    <message><source>&gt;Read CDS value ... </source><translation>&gt;读取CDS值 ... </translation></message>
</context>
</TS>
