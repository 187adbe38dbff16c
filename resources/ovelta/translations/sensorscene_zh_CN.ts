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
<context>
    <name>CDALI_Sensor</name>
    <message><source>Parameters</source><translation>参数</translation></message>
    <message><source>Mode</source><translation>模式</translation></message>
    <message><source>ReportEn:</source><translation>上报使能:</translation></message>
    <message><source>LuxMin:</source><translation>最小照度:</translation></message>
    <message><source>LuxConstant:</source><translation>恒定照度:</translation></message>
    <message><source>LuxMax:</source><translation>最大照度:</translation></message>
    <message><source>Trigger:</source><translation>触发值:</translation></message>
    <message><source>TimingReport:</source><translation>定时上报:</translation></message>
    <message><source>LuxDeviation:</source><translation>照度偏差:</translation></message>
    <message><source>ControlAddr:</source><translation>控制地址:</translation></message>
    <message><source>PIRTV:</source><translation>PIR亮度:</translation></message>
    <message><source>Delay1:</source><translation>延时1:</translation></message>
    <message><source>DTV1:</source><translation>延时1亮度:</translation></message>
    <message><source>Delay2:</source><translation>延时2:</translation></message>
    <message><source>DTV2:</source><translation>延时2亮度:</translation></message>
    <message><source>Multiple(k)</source><translation>倍数(k)</translation></message>
    <message><source>Offset(b)</source><translation>偏移(b)</translation></message>
    <message><source>Illuminance Calibration</source><translation>照度校准</translation></message>
    <message><source>Query</source><translation>查询</translation></message>
    <message><source>Setting</source><translation>设置</translation></message>
    <message><source>Read</source><translation>读取</translation></message>
    <message><source>Save</source><translation>保存</translation></message>
    <message><source>&gt;Read the DALI Sensor Variables ...</source><translation>&gt;读取DALI传感器参数 ...</translation></message>
    <message><source>&gt;Save DALI Sensor Variables...</source><translation>&gt;保存DALI传感器参数...</translation></message>
    <message><source>&gt;Read Illumination adjustment parameters...</source><translation>&gt;读取照度校准参数...</translation></message>
    <message><source>&gt;Setting Illumination adjustment parameters...</source><translation>&gt;设置照度校准参数...</translation></message>
    <message><source>Please enter an integer between -32768 and 32767.</source><translation>请输入-32768到32767之间的整数.</translation></message>
    <message><source>Please enter an integer between 0 and 255.</source><translation>请输入0到255之间的整数.</translation></message>
    <message><source>Please enter a number.</source><translation>请输入一个数字.</translation></message>
</context>
</TS>
