<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CListLinkDlg</name>
    <message><source>Output value range 0-254</source><translation>输出值范围0-254</translation></message>
    <message><source>Sence number 0-15</source><translation>场景号0-15</translation></message>
    <message><source>0 means all sequence loop run，1~4 means sequence 1~4 loop run;
10 means all sequence run one，11~14 means sequence 1~4 run one</source><translation>0表示全部序列循环运行，1~4表示序列1~4循环运行;
10表示全部序列运行一次，11~14表示序列1~4运行一次</translation></message>
    <message><source>Output range 0-100</source><translation>输出范围0-100</translation></message>
    <message><source>Input Resource Event</source><translation>输入资源事件</translation></message>
    <message><source>ID</source><translation>ID</translation></message>
    <message><source>Resource Name</source><translation>资源名称</translation></message>
    <message><source>Event</source><translation>事件</translation></message>
    <message><source>(Down)Value 1</source><translation>(下限)值1</translation></message>
    <message><source>(Up)Value 2</source><translation>(上限)值2</translation></message>
    <message><source>Output Resource Action</source><translation>输出资源动作</translation></message>
    <message><source>OutputResource</source><translation>输出资源</translation></message>
    <message><source>InputResource</source><translation>输入资源</translation></message>
    <message><source>Get Colour Value</source><translation>获取颜色值</translation></message>
    <message><source>Name</source><translation>名称</translation></message>
    <message><source>I/O</source><translation>I/O</translation></message>
    <message><source>type</source><translation>类型</translation></message>
    <message><source>Type</source><translation>类型</translation></message>
    <message><source>Controller ID</source><translation>控制器ID</translation></message>
    <message><source>Resource ID</source><translation>资源ID</translation></message>
    <message><source>Resource</source><translation>资源</translation></message>
    <message><source>Delay1(S)</source><translation>延时1(秒)</translation></message>
    <message><source>Action1</source><translation>动作1</translation></message>
    <message><source>Value1</source><translation>值1</translation></message>
    <message><source>Delay2(S)</source><translation>延时2(秒)</translation></message>
    <message><source>Action2</source><translation>动作2</translation></message>
    <message><source>Value2</source><translation>值2</translation></message>
    <message><source>After added need to perform 'sent to controller' in resource management window.</source><translation>添加后需在资源管理窗口中执行'发送到控制器'.</translation></message>
    <message><source>Add</source><translation>添加</translation></message>
    <message><source>Cancel</source><translation>取消</translation></message>
    <message><source>No devices found,Please add the devices first.</source><translation>没有找到设备，请先添加设备.</translation></message>
    <message><source>No input resource found,Please set the input resource first.</source><translation>没有找到输入资源，请先设置输入资源.</translation></message>
    <message><source>Add Resource Management Information -%1-%2</source><translation>添加资源管理信息-%1-%2</translation></message>
    <message><source>Value Range 0-254</source><translation>值范围0-254</translation></message>
    <message><source>Project</source><translation>项目</translation></message>
    <message><source>Enter a positive integer.</source><translation>请输入正整数.</translation></message>
    <message><source>Please select equipment resources!</source><translation>请选择设备资源!</translation></message>
    <message><source>Please select the device output resources!</source><translation>请选择设备输出资源!</translation></message>
    <message><source>Please select the device input resources!</source><translation>请选择设备输入资源!</translation></message>
    <message><source> ID Data is out</source><translation>编号数据超出</translation></message>
    <message><source>Please select an input event</source><translation>请选择输入事件</translation></message>
    <message><source>Please select action 1 output</source><translation>请选择动作1的输出</translation></message>
    <message><source>Please select action 2 output</source><translation>请选择动作2的输出</translation></message>
    <message><source>Please execute the 'Send to controller 'menu in the  window after.</source><translation>请在资源管理窗口中执行'发送到控制器'后生效.</translation></message>
</context>
</TS>
