<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CGatewayView</name>
    <message><source>Setting Manager</source><translation>管理器设置</translation></message>
    <message><source>Bus ID</source><translation>总线号</translation></message>
    <message><source>Name</source><translation>名称</translation></message>
    <message><source>IP</source><translation>IP</translation></message>
    <message><source>Port</source><translation>端口</translation></message>
    <message><source>Model</source><translation>型号</translation></message>
    <message><source>Version</source><translation>版本</translation></message>
    <message><source>Status</source><translation>状态</translation></message>
    <message><source>Location</source><translation>位置</translation></message>
    <message><source>Remark</source><translation>备注</translation></message>
    <message><source>Add</source><translation>添加</translation></message>
    <message><source>Edit</source><translation>编辑</translation></message>
    <message><source>Delete</source><translation>删除</translation></message>
    <message><source>Send Port</source><translation>发送端口</translation></message>
    <message><source>Setting Port</source><translation>设置端口</translation></message>
    <message><source>Scan</source><translation>扫描</translation></message>
    <message><source>Refresh Devices List</source><translation>刷新设备列表</translation></message>
    <message><source>OK</source><translation>确定</translation></message>
    <message><source>Edit...</source><translation>编辑...</translation></message>
</context>
<context>
    <name>CGatewaySetting</name>
    <message><source>Please select one!</source><translation>请选择一项！</translation></message>
    <message><source>Please input the name.</source><translation>请输入名称。</translation></message>
    <message><source>Name contains illegal characters.</source><translation>名称包含非法字符。</translation></message>
    <message><source>The BusNumber is already exist.</source><translation>总线号已经存在。</translation></message>
    <message><source>IP error.</source><translation>IP错误。</translation></message>
    <message><source>This IP already exists, adding failure!</source><translation>此IP已存在，添加失败！</translation></message>
    <message><source>Device is not responding,Failure</source><translation>设备无响应，失败</translation></message>
    <message><source>All 32 bus numbers are in use, adding failure!</source><translation>32个总线号均已使用，添加失败！</translation></message>
    <message><source>Are you sure to delete?</source><translation>确定要删除吗？</translation></message>
    <message><source>&gt;Add Manager...</source><translation>&gt;添加管理器...</translation></message>
    <message><source>Add Manager</source><translation>添加管理器</translation></message>
    <message><source>Edit Manager</source><translation>编辑管理器</translation></message>
    <message><source>Bus ID:</source><translation>总线号：</translation></message>
    <message><source>Name:</source><translation>名称：</translation></message>
    <message><source>Location:</source><translation>位置：</translation></message>
    <message><source>OK</source><translation>确定</translation></message>
    <message><source>Cancel</source><translation>取消</translation></message>
</context>
<context>
    <name>CSetUdpPort</name>
    <message><source>Setting Port</source><translation>设置端口</translation></message>
    <message><source>The software communication interface parameters must correspond with Tervamo devices settings.</source><translation>软件通讯接口参数必须与Tervamo设备设置一致。</translation></message>
    <message><source>Interfaces:</source><translation>网络接口：</translation></message>
    <message><source>Ovelta IP:</source><translation>Ovelta IP：</translation></message>
    <message><source>Subnet Mask:</source><translation>子网掩码：</translation></message>
    <message><source>Gateway:</source><translation>网关：</translation></message>
    <message><source>Interfaces MAC:</source><translation>接口MAC：</translation></message>
    <message><source>Ovelta port:</source><translation>Ovelta端口：</translation></message>
    <message><source>All Tervamo devices use the same port number</source><translation>所有Tervamo设备使用相同的端口号</translation></message>
    <message><source>Tervamo devices port:</source><translation>Tervamo设备端口：</translation></message>
    <message><source>Open Port</source><translation>打开端口</translation></message>
    <message><source>Close Port</source><translation>关闭端口</translation></message>
    <message><source>Cancel</source><translation>取消</translation></message>
    <message><source>Enter a positive integer.</source><translation>请输入正整数。</translation></message>
    <message><source>Error , the port range 0~65535</source><translation>错误，端口范围 0~65535</translation></message>
    <message><source>Network port parameters have been changed, in the settings Manager window to send to device.</source><translation>网络端口参数已更改，请在管理器设置窗口中发送到设备。</translation></message>
</context>
</TS>
