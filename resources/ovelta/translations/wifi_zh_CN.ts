<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CWifiMacControl</name>
    <message><source>Wifi Management Control</source><translation>Wifi管理控制</translation></message>
    <message><source>Enable MAC filter,Allow list only set controlled.</source><translation>启用MAC过滤,只允许列表中设置的设备控制.</translation></message>
    <message><source>Add</source><translation>添加</translation></message>
    <message><source>Delete</source><translation>删除</translation></message>
    <message><source>Send</source><translation>发送</translation></message>
    <message><source>Enable MAC filter , you can effectively manage Android Wifi device control for lighting , set the maximum allowable 32pcs;MAC filter is not enabled , then all Android Wifi devices can control lighting, there is no limit.</source><translation>启用MAC过滤,可以有效管理安卓Wifi设备对灯光的控制,最多允许设置32个;不启用MAC过滤,则所有安卓Wifi设备都可以控制灯光,没有限制.</translation></message>
    <message><source>After change,Must be performed to device &apos;Send&apos; after the effective.</source><translation>修改后,必须对设备执行&apos;发送&apos;后才生效.</translation></message>
    <message><source>Enable</source><translation>启用</translation></message>
    <message><source>MAC</source><translation>MAC</translation></message>
    <message><source>Remark</source><translation>备注</translation></message>
    <message><source>ID</source><translation>ID</translation></message>
    <message><source>Sta</source><translation>状态</translation></message>
    <message><source>Please select one!</source><translation>请选择一项！</translation></message>
    <message><source>Are you sure to delete?</source><translation>确定要删除吗？</translation></message>
    <message><source>OK.</source><translation>成功.</translation></message>
    <message><source>Set the number has reached the maximum limit.</source><translation>设置的数量已达到最大限制.</translation></message>
    <message><source>MAC input errors</source><translation>MAC输入错误</translation></message>
    <message><source>The MAC already exists!</source><translation>该MAC已经存在!</translation></message>
    <message><source>B%1 &gt;Set mac filter...</source><translation>B%1 &gt;设置MAC过滤...</translation></message>
    <message><source>B%1 &gt;Clear mac ...</source><translation>B%1 &gt;清除MAC ...</translation></message>
    <message><source>B%1 &gt;Set mac: %2 ...</source><translation>B%1 &gt;设置MAC: %2 ...</translation></message>
</context>
<context>
    <name>CAddWifiMac</name>
    <message><source>Add Mac</source><translation>添加MAC</translation></message>
    <message><source>MAC:</source><translation>MAC:</translation></message>
    <message><source>Remark:</source><translation>备注:</translation></message>
</context>
<context>
    <name>CWifiSetting</name>
    <message><source>Setting</source><translation>设置</translation></message>
    <message><source>Set remote access password</source><translation>设置远程访问密码</translation></message>
    <message><source>Old Password：</source><translation>旧密码：</translation></message>
    <message><source>New Password：</source><translation>新密码：</translation></message>
    <message><source>Please enter the six number.</source><translation>请输入六位数字.</translation></message>
    <message><source>OK.</source><translation>成功.</translation></message>
    <message><source>Failure.</source><translation>失败.</translation></message>
    <message><source>Failure.The old password is error.</source><translation>失败.旧密码错误.</translation></message>
    <message><source>&gt;Set remote access password ... </source><translation>&gt;设置远程访问密码 ... </translation></message>
    <message><source>&gt;Read remote access password ... </source><translation>&gt;读取远程访问密码 ... </translation></message>
</context>
</TS>
