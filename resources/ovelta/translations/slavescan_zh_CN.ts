<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CAddSlave</name>
    <message><source>Edit</source><translation>编辑</translation></message>
    <message><source>Model</source><translation>型号</translation></message>
    <message><source>Edition</source><translation>版本</translation></message>
    <message><source>Name</source><translation>名称</translation></message>
    <message><source>Location</source><translation>位置</translation></message>
    <message><source>OK</source><translation>确定</translation></message>
    <message><source>Cancel</source><translation>取消</translation></message>
    <message><source>Please enter a name</source><translation>请输入名称</translation></message>
    <message><source>Name contains illegal characters.</source><translation>名称含有非法字符.</translation></message>
</context>
<context>
    <name>CScanSlave</name>
    <message><source>Scan Slave Gear</source><translation>扫描从设备</translation></message>
    <message><source>Scan</source><translation>扫描</translation></message>
    <message><source>Master ID:</source><translation>主控制器号:</translation></message>
    <message><source>Expand</source><translation>扩展</translation></message>
    <message><source>Anew</source><translation>重新分配</translation></message>
    <message><source>Location</source><translation>定位</translation></message>
    <message><source>Get the last scan results</source><translation>获取上次扫描结果</translation></message>
    <message><source>Found:</source><translation>找到:</translation></message>
    <message><source>Model</source><translation>型号</translation></message>
    <message><source>Version</source><translation>版本</translation></message>
    <message><source>Status</source><translation>状态</translation></message>
    <message><source>Test install</source><translation>安装测试</translation></message>
    <message><source>OFF + Max Level</source><translation>关闭 + 最高亮度</translation></message>
    <message><source>Min Level + Max Level</source><translation>最低亮度 + 最高亮度</translation></message>
    <message><source>Add</source><translation>添加</translation></message>
    <message><source>Add all</source><translation>全部添加</translation></message>
    <message><source>Change ID</source><translation>修改ID</translation></message>
    <message><source>OK</source><translation>确定</translation></message>
    <message><source>No controller found,Please set the controller first.</source><translation>没有找到控制器，请先设置控制器。</translation></message>
    <message><source>Note:This way will delete all the address of the device,then the redistribution address.</source><translation>注意：此方式将删除所有设备的地址，然后重新分配地址。</translation></message>
    <message><source>Note:This way will delete the address of the choice of the device,then the redistribution address.</source><translation>注意：此方式将删除所选设备的地址，然后重新分配地址。</translation></message>
    <message><source>B%1M%2 Scan slave.Anew.</source><translation>B%1M%2 扫描从设备.重新分配.</translation></message>
    <message><source>B%1M%2 Scan slave.Address %3.</source><translation>B%1M%2 扫描从设备.地址 %3.</translation></message>
    <message><source>B%1M%2 Scan slave.Extended.</source><translation>B%1M%2 扫描从设备.扩展.</translation></message>
    <message><source>Are you sure to stop scan?</source><translation>确定要停止扫描吗?</translation></message>
</context>
<context>
    <name>CSlaveChangeID</name>
    <message><source>Edit Slave ID</source><translation>修改从设备号</translation></message>
    <message><source>Master ID</source><translation>主控制器号</translation></message>
    <message><source>Slave ID</source><translation>从设备号</translation></message>
    <message><source>Change</source><translation>修改</translation></message>
    <message><source>Cancel</source><translation>取消</translation></message>
    <message><source>Choose a new Slave ID,you want to change.</source><translation>请选择要修改成的新从设备号。</translation></message>
    <message><source>The Master ID  already exist.</source><translation>该主控制器号已存在。</translation></message>
    <message><source>Detected the address device already exists, the change will occur the device same address, do you want to continue?</source><translation>检测到该地址的设备已存在，修改后将出现地址相同的设备，是否继续?</translation></message>
    <message><source>Successfully changed ! </source><translation>修改成功！</translation></message>
    <message><source>Changed Failure!</source><translation>修改失败！</translation></message>
    <message><source>TimeOut,Failure!</source><translation>超时，失败！</translation></message>
</context>
</TS>
