<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CSoftProperGeneral</name>
    <message>
        <source>General</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>Automatic calibration time</source>
        <translation>自动校时</translation>
    </message>
    <message>
        <source>Each time open software,calibration time.</source>
        <translation>每次打开软件时校时。</translation>
    </message>
    <message>
        <source>Every day in the time,calibration time.</source>
        <translation>每天在此时间校时。</translation>
    </message>
    <message>
        <source>(H:M)</source>
        <translation>(时:分)</translation>
    </message>
    <message>
        <source>Communication wait timeout</source>
        <translation>通讯等待超时</translation>
    </message>
    <message>
        <source>Resource status update cycle</source>
        <translation>资源状态更新周期</translation>
    </message>
    <message>
        <source>Output and log setting</source>
        <translation>输出和日志设置</translation>
    </message>
    <message>
        <source>The event log save as the &apos;.log&apos; file, every day to build a naming the date the new file, need to be cleaned regularly can reduce the disk space occupied.</source>
        <translation>事件日志保存为“.log”文件，每天新建一个以日期命名的文件，定期清理可减少磁盘空间占用。</translation>
    </message>
    <message>
        <source>Automatic clean</source>
        <translation>自动清除</translation>
    </message>
    <message>
        <source>days before the log file</source>
        <translation>天前的日志文件</translation>
    </message>
    <message>
        <source>Display the input resource event(usually use for debug, do not display when normal use, or the log files is too large).</source>
        <translation>显示输入资源事件（通常用于调试，正常使用时不要显示，否则日志文件过大）。</translation>
    </message>
    <message>
        <source>Use auto query resource status function</source>
        <translation>使用自动查询资源状态功能</translation>
    </message>
    <message>
        <source>Displays auto query resource status results(usually use for debug, do not display when normal use, or the log files is too large).</source>
        <translation>显示自动查询资源状态结果（通常用于调试，正常使用时不要显示，否则日志文件过大）。</translation>
    </message>
    <message>
        <source>Not used</source>
        <translation>不使用</translation>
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
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Please enter an integer.</source>
        <translation>请输入一个整数。</translation>
    </message>
</context>
<context>
    <name>CPropertySheet</name>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
</context>
<context>
    <name>CLightingApp</name>
    <message>
        <source>Properties</source>
        <translation>属性</translation>
    </message>
</context>
</TS>
