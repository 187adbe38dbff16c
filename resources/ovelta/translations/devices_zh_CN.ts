<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CClassView</name>
    <message>
        <source>Importing data , please wait...</source>
        <translation>正在导入数据，请稍候...</translation>
    </message>
    <message>
        <source>No operation privileges, please to administrator login.</source>
        <translation>没有操作权限，请以管理员身份登录。</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>You sure you want to delete it?</source>
        <translation>确定要删除吗？</translation>
    </message>
    <message>
        <source>Please,Delete child node first.</source>
        <translation>请先删除子节点。</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>编辑...</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Setting Manager...</source>
        <translation>设置管理...</translation>
    </message>
    <message>
        <source>Scan Controller...</source>
        <translation>扫描控制器...</translation>
    </message>
    <message>
        <source>Scan Slave...</source>
        <translation>扫描从机...</translation>
    </message>
    <message>
        <source>Resource...</source>
        <translation>资源...</translation>
    </message>
    <message>
        <source>Properties...</source>
        <translation>属性...</translation>
    </message>
</context>
<context>
    <name>CDriverListView</name>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Model/Type</source>
        <translation>型号/类型</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>ControllerTotal</source>
        <translation>控制器数量</translation>
    </message>
    <message>
        <source>SlaveTotal</source>
        <translation>从机数量</translation>
    </message>
    <message>
        <source>Join Group</source>
        <translation>加入组</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>故障</translation>
    </message>
    <message>
        <source>Gear Failure</source>
        <translation>设备故障</translation>
    </message>
    <message>
        <source>Lamp Failure</source>
        <translation>灯故障</translation>
    </message>
    <message>
        <source>Gear/Lamp Failure</source>
        <translation>设备/灯故障</translation>
    </message>
    <message>
        <source>Can be used with the Shift or
Ctrl key to select multiple rows.Ctrl+A select all.</source>
        <translation>可配合Shift或Ctrl键
选中多行,Ctrl+A全选.</translation>
    </message>
    <message>
        <source>Check Status</source>
        <translation>检查状态</translation>
    </message>
    <message>
        <source>Read Version</source>
        <translation>读取版本</translation>
    </message>
    <message>
        <source>Query Group </source>
        <translation>查询组</translation>
    </message>
    <message>
        <source>Read Time</source>
        <translation>读取时间</translation>
    </message>
    <message>
        <source>Check management control</source>
        <translation>检查管理控制</translation>
    </message>
    <message>
        <source>Check Sequence Control</source>
        <translation>检查时序控制</translation>
    </message>
    <message>
        <source>Check Timing Control</source>
        <translation>检查定时控制</translation>
    </message>
    <message>
        <source>Correction time</source>
        <translation>校正时间</translation>
    </message>
    <message>
        <source>Clear Management Control Data</source>
        <translation>清除管理控制数据</translation>
    </message>
    <message>
        <source>Reset Device</source>
        <translation>复位设备</translation>
    </message>
    <message>
        <source>Restore default Values Settings</source>
        <translation>恢复默认设置</translation>
    </message>
    <message>
        <source>Are you sure to clear management control date?</source>
        <translation>确定要清除管理控制数据吗?</translation>
    </message>
    <message>
        <source>Are you sure to reset device?</source>
        <translation>确定要复位设备吗?</translation>
    </message>
    <message>
        <source>To restore the default values setting for all parameters has been set will be lost, are you sure to restore default value setting?</source>
        <translation>恢复默认值后已设置的所有参数将丢失,确定要恢复默认值吗?</translation>
    </message>
    <message>
        <source>&gt;Read status... </source>
        <translation>&gt;读取状态... </translation>
    </message>
    <message>
        <source>&gt;Read vertion ... </source>
        <translation>&gt;读取版本 ... </translation>
    </message>
    <message>
        <source>&gt;Read group... </source>
        <translation>&gt;读取组... </translation>
    </message>
    <message>
        <source>&gt;Read time ... </source>
        <translation>&gt;读取时间 ... </translation>
    </message>
    <message>
        <source>&gt;Query LinkMessage ... </source>
        <translation>&gt;查询联动信息 ... </translation>
    </message>
    <message>
        <source>&gt;Check Sequence ... </source>
        <translation>&gt;检查序列 ... </translation>
    </message>
    <message>
        <source>&gt;Check Time Control ... </source>
        <translation>&gt;检查时间控制 ... </translation>
    </message>
    <message>
        <source>&gt;Set time ... </source>
        <translation>&gt;设置时间 ... </translation>
    </message>
    <message>
        <source>&gt;Clear LinkMessage ... </source>
        <translation>&gt;清除联动信息 ... </translation>
    </message>
    <message>
        <source>&gt;Reset ... </source>
        <translation>&gt;复位 ... </translation>
    </message>
    <message>
        <source>&gt;Restore the default values settings... </source>
        <translation>&gt;恢复默认值设置... </translation>
    </message>
    <message>
        <source>OK.</source>
        <translation>成功.</translation>
    </message>
    <message>
        <source>Failure.</source>
        <translation>失败.</translation>
    </message>
    <message>
        <source>OK.Version=</source>
        <translation>成功.版本=</translation>
    </message>
    <message>
        <source>OK.Status=</source>
        <translation>成功.状态=</translation>
    </message>
    <message>
        <source>Time=</source>
        <translation>时间=</translation>
    </message>
    <message>
        <source>Largest store management information:%1,Used:%2</source>
        <translation>最大存储管理信息:%1,已用:%2</translation>
    </message>
    <message>
        <source>Join group : </source>
        <translation>加入组 : </translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>星期日</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>星期一</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>星期二</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>星期三</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>星期四</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>星期五</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>星期六</translation>
    </message>
    <message>
        <source>Status = Busy</source>
        <translation>状态 = 忙</translation>
    </message>
    <message>
        <source>Status = Idle</source>
        <translation>状态 = 空闲</translation>
    </message>
    <message>
        <source>/Debug mode</source>
        <translation>/调试模式</translation>
    </message>
    <message>
        <source>/Scan slave</source>
        <translation>/扫描从机</translation>
    </message>
    <message>
        <source>/Lock.</source>
        <translation>/锁定.</translation>
    </message>
    <message>
        <source>Sequence %1 </source>
        <translation>时序%1 </translation>
    </message>
    <message>
        <source>Space %1,Available %2</source>
        <translation>空间%1,可用%2</translation>
    </message>
    <message>
        <source>,State = ON; </source>
        <translation>,状态=开启; </translation>
    </message>
    <message>
        <source>,Status = OFF; </source>
        <translation>,状态=停止; </translation>
    </message>
    <message>
        <source>Status = OK.</source>
        <translation>状态 = 正常.</translation>
    </message>
    <message>
        <source>Ballast OK?=NO.</source>
        <translation>镇流器正常?=否.</translation>
    </message>
    <message>
        <source>Ballast OK?=YES.</source>
        <translation>镇流器正常?=是.</translation>
    </message>
    <message>
        <source>/Lamp failure?=YES.</source>
        <translation>/灯故障?=是.</translation>
    </message>
    <message>
        <source>/Lamp failure?=NO.</source>
        <translation>/灯故障?=否.</translation>
    </message>
    <message>
        <source>/Lamp On?=YES.</source>
        <translation>/灯亮?=是.</translation>
    </message>
    <message>
        <source>/Lamp On?=NO.</source>
        <translation>/灯亮?=否.</translation>
    </message>
    <message>
        <source>/Limit errors?=YES.</source>
        <translation>/限值错误?=是.</translation>
    </message>
    <message>
        <source>/Limit errors?=NO.</source>
        <translation>/限值错误?=否.</translation>
    </message>
    <message>
        <source>/Fade ready?=NO.</source>
        <translation>/渐变完成?=否.</translation>
    </message>
    <message>
        <source>/Fade ready?=YES.</source>
        <translation>/渐变完成?=是.</translation>
    </message>
    <message>
        <source>/Reset?=YES.</source>
        <translation>/复位?=是.</translation>
    </message>
    <message>
        <source>/Reset?=NO.</source>
        <translation>/复位?=否.</translation>
    </message>
    <message>
        <source>/Power failure?=YES.</source>
        <translation>/电源故障?=是.</translation>
    </message>
    <message>
        <source>/Power failure?=NO.</source>
        <translation>/电源故障?=否.</translation>
    </message>
</context>
<context>
    <name>PrintDeviceListPage</name>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>型号</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Join Group</source>
        <translation>加入组</translation>
    </message>
    <message>
        <source>Slave Total</source>
        <translation>从机数量</translation>
    </message>
    <message>
        <source>Controller Total</source>
        <translation>控制器数量</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Failed to connect to the printer.</source>
        <translation>连接到打印机失败!</translation>
    </message>
    <message>
        <source>Print fail!</source>
        <translation>打印失败!</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
</context>
</TS>
