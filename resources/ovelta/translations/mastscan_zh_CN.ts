<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CScanMaster</name>
    <message><source>Scan Master Controller</source><translation>扫描主控制器</translation></message>
    <message><source>BusNum:</source><translation>总线号:</translation></message>
    <message><source>Scan Mode</source><translation>扫描模式</translation></message>
    <message><source>All Driver</source><translation>全部设备</translation></message>
    <message><source>ID</source><translation>ID</translation></message>
    <message><source>Model</source><translation>型号</translation></message>
    <message><source>MAC</source><translation>MAC</translation></message>
    <message><source>Version</source><translation>版本</translation></message>
    <message><source>Status</source><translation>状态</translation></message>
    <message><source>Scan</source><translation>扫描</translation></message>
    <message><source>Add</source><translation>添加</translation></message>
    <message><source>Change ID</source><translation>修改ID</translation></message>
    <message><source>Replace</source><translation>替换</translation></message>
    <message><source>Add all</source><translation>全部添加</translation></message>
    <message><source>OK</source><translation>确定</translation></message>
    <message><source>Scan master.</source><translation>扫描主控制器。</translation></message>
    <message><source>OK.</source><translation>成功。</translation></message>
    <message><source>Set time ... </source><translation>设置时间 ... </translation></message>
    <message><source>Exist</source><translation>已存在</translation></message>
    <message><source>Overflow</source><translation>溢出</translation></message>
    <message><source>Write serial number.</source><translation>写序列号。</translation></message>
    <message><source>No manager found,Please set the manager first.</source><translation>没有找到管理器，请先设置管理器。</translation></message>
</context>
<context>
    <name>CAddingMaster</name>
    <message><source>Edit</source><translation>编辑</translation></message>
    <message><source>ID</source><translation>ID</translation></message>
    <message><source>Name</source><translation>名称</translation></message>
    <message><source>Model</source><translation>型号</translation></message>
    <message><source>Version</source><translation>版本</translation></message>
    <message><source>MAC</source><translation>MAC</translation></message>
    <message><source>Location</source><translation>位置</translation></message>
    <message><source>OK</source><translation>确定</translation></message>
    <message><source>Cancel</source><translation>取消</translation></message>
    <message><source>Please input the Name.</source><translation>请输入名称。</translation></message>
    <message><source>Name contains illegal characters.</source><translation>名称包含非法字符。</translation></message>
</context>
<context>
    <name>CMasterChangeID</name>
    <message><source>Bus ID</source><translation>总线号</translation></message>
    <message><source>Master ID</source><translation>主控制器号</translation></message>
    <message><source>Cancel</source><translation>取消</translation></message>
    <message><source>Replace</source><translation>替换</translation></message>
    <message><source>Change</source><translation>修改</translation></message>
    <message><source>Choose a new Master ID,you want to change.</source><translation>请选择要修改成的新主控制器号。</translation></message>
    <message><source>Choose a exist Master ID,you want to replace.</source><translation>请选择要替换的已存在主控制器号。</translation></message>
    <message><source>The Master ID  no exist.</source><translation>该主控制器号不存在。</translation></message>
    <message><source>The Master ID  already exist.</source><translation>该主控制器号已存在。</translation></message>
    <message><source>Failure!</source><translation>失败！</translation></message>
    <message><source>TimeOut,Failure!</source><translation>超时，失败！</translation></message>
    <message><source>Replace successful.</source><translation>替换成功。</translation></message>
    <message><source>Change ID successful.</source><translation>修改ID成功。</translation></message>
</context>
<context>
    <name>CSerialNumbarWrite</name>
    <message><source>Write serial number</source><translation>写序列号</translation></message>
    <message><source>Only the CFG pin is connected with GND have normal writing the number, please confirm the location of the bus only one controller CFG is connected.</source><translation>只有CFG引脚接地的控制器才能正常写入序列号，请确认该总线上只有一个控制器的CFG引脚接地。</translation></message>
    <message><source>New Number:</source><translation>新序列号:</translation></message>
    <message><source>Hex</source><translation>十六进制</translation></message>
    <message><source>Auto +1</source><translation>自动加1</translation></message>
    <message><source>Write</source><translation>写入</translation></message>
    <message><source>Log:</source><translation>日志:</translation></message>
    <message><source>Note.This function must be under the guidance of the use of the manufacturer , do feel free to use , so as not to damage the device.</source><translation>注意：此功能须在厂家指导下使用，请勿随意使用，以免损坏设备。</translation></message>
    <message><source>Data eeor！</source><translation>数据错误！</translation></message>
    <message><source>&gt;Write the serial number：</source><translation>&gt;写序列号：</translation></message>
    <message><source>OK.</source><translation>成功。</translation></message>
    <message><source>Failure.</source><translation>失败。</translation></message>
</context>
</TS>
