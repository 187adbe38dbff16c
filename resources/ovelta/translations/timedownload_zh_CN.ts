<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CTimeDownload</name>
    <message>
        <source>Send</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>查询</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>开启</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Calibration time after sending</source>
        <translation>发送后校准时间</translation>
    </message>
    <message>
        <source>Ture on after sending</source>
        <translation>发送后开启定时控制</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>No devices found,Please add the devices first.</source>
        <translation>没有找到设备,请先添加设备。</translation>
    </message>
    <message>
        <source>Time information  send to the device - </source>
        <translation>时间信息发送到设备 - </translation>
    </message>
    <message>
        <source>Location</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Sequence No.</source>
        <translation>时序表号</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>执行</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>日期</translation>
    </message>
    <message>
        <source>TimeTotal</source>
        <translation>信息数量</translation>
    </message>
    <message>
        <source>MAX TimeTotal</source>
        <translation>时序表空间</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>Please select the device.</source>
        <translation>请选择设备。</translation>
    </message>
    <message>
        <source>&gt;Clear sequence</source>
        <translation>&gt;清除时序</translation>
    </message>
    <message>
        <source>&gt;Clear timing</source>
        <translation>&gt;清除定时</translation>
    </message>
    <message>
        <source>&gt;Check sequence %1...</source>
        <translation>&gt;查询时序%1...</translation>
    </message>
    <message>
        <source>&gt;Check Timing %1...</source>
        <translation>&gt;查询定时%1...</translation>
    </message>
    <message>
        <source>&gt;Query timing control state...</source>
        <translation>&gt;查询定时控制状态...</translation>
    </message>
    <message>
        <source>&gt;Set the timer control status...</source>
        <translation>&gt;设置定时控制状态...</translation>
    </message>
    <message>
        <source>&gt;Read time ... </source>
        <translation>&gt;读取时间 ... </translation>
    </message>
    <message>
        <source>&gt;Set time ... </source>
        <translation>&gt;校准时间 ... </translation>
    </message>
    <message>
        <source>pTimeControl port error</source>
        <translation>pTimeControl 端口错误</translation>
    </message>
    <message>
        <source>&gt;Set the timer control</source>
        <translation>&gt;设置定时控制</translation>
    </message>
    <message>
        <source>&gt;Clear timing control</source>
        <translation>&gt;清除定时控制</translation>
    </message>
    <message>
        <source>Number of messages exceeds the maximum of space , will result in some loss of information , whether to continue?</source>
        <translation>信息数量超出最大空间,将导致部分信息丢失,是否继续?</translation>
    </message>
    <message>
        <source>&gt;Set sequence</source>
        <translation>&gt;设置时序</translation>
    </message>
    <message>
        <source>&gt;Set timing</source>
        <translation>&gt;设置定时</translation>
    </message>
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
</context>
</TS>
