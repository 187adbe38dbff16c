<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CModbusPages</name>
    <message><source>Baudrate</source><translation>波特率</translation></message>
    <message><source>Data Bit</source><translation>数据位</translation></message>
    <message><source>Parity</source><translation>校验位</translation></message>
    <message><source>Stop Bit</source><translation>停止位</translation></message>
    <message><source>Read</source><translation>读取</translation></message>
    <message><source>Save</source><translation>保存</translation></message>
    <message><source>OK.</source><translation>成功.</translation></message>
    <message><source>Failure.</source><translation>失败.</translation></message>
    <message><source>Response timeout , failed !</source><translation>响应超时,失败!</translation></message>
    <message><source>Code List</source><translation>代码列表</translation></message>
    <message><source>Add</source><translation>添加</translation></message>
    <message><source>Delete</source><translation>删除</translation></message>
    <message><source>Edit</source><translation>编辑</translation></message>
    <message><source>Send</source><translation>发送</translation></message>
    <message><source>Number</source><translation>编号</translation></message>
    <message><source>Data(HEX)</source><translation>数据(HEX)</translation></message>
    <message><source>Next</source><translation>下一条</translation></message>
    <message><source>Mode</source><translation>模式</translation></message>
    <message><source>Status</source><translation>状态</translation></message>
    <message><source>Remark</source><translation>备注</translation></message>
    <message><source>ModeNum</source><translation>ModeNum</translation></message>
    <message><source>Normal</source><translation>普通</translation></message>
    <message><source>Please select one!</source><translation>请选择一项！</translation></message>
    <message><source>Are you sure to delete?</source><translation>确定要删除吗？</translation></message>
    <message><source>Send OK</source><translation>发送成功</translation></message>
    <message><source>Failure</source><translation>失败</translation></message>
    <message><source>&gt;Read baudrate ... </source><translation>&gt;读取波特率 ... </translation></message>
    <message><source>&gt;Save baudrate ... </source><translation>&gt;保存波特率 ... </translation></message>
    <message><source>The %1 can not be empty, save failure.</source><translation>%1不能为空，保存失败。</translation></message>
    <message><source>&gt;Delete all modbus code ... </source><translation>&gt;删除全部Modbus代码 ... </translation></message>
    <message><source>&gt;Add modbus code number %1 ... </source><translation>&gt;添加Modbus代码 编号 %1 ... </translation></message>
</context>
</TS>
