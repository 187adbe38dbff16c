<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CAddGroupDlg</name>
    <message>
        <source>Group</source>
        <translation>灯组</translation>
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
        <source>tD</source>
        <translation>tD</translation>
    </message>
    <message>
        <source>Group Name:</source>
        <translation>灯组名称:</translation>
    </message>
    <message>
        <source>DALI Gear(Only Output</source>
        <translation>DALI灯具(仅输出</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>&gt;Add to group %1 ... </source>
        <translation>&gt;添加到灯组%1 ... </translation>
    </message>
    <message>
        <source>&gt;Remove from group %1 ... </source>
        <translation>&gt;从灯组%1删除 ... </translation>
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
        <source>Response timeout , failed !</source>
        <translation>设备响应超时，失败!</translation>
    </message>
</context>
<context>
    <name>CDaliGroupShow</name>
    <message>
        <source>Group Devices</source>
        <translation>灯组设备</translation>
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
        <source>Value</source>
        <translation>输出值</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Controller ID</source>
        <translation>控制器ID</translation>
    </message>
    <message>
        <source>Resource ID</source>
        <translation>资源ID</translation>
    </message>
    <message>
        <source>Controller name</source>
        <translation>控制器名称</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>BID</source>
        <translation>BID</translation>
    </message>
    <message>
        <source>MID</source>
        <translation>MID</translation>
    </message>
    <message>
        <source>SID</source>
        <translation>SID</translation>
    </message>
    <message>
        <source>RID</source>
        <translation>RID</translation>
    </message>
    <message>
        <source>TREE</source>
        <translation>TREE</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>峰值</translation>
    </message>
    <message>
        <source>I/O</source>
        <translation>I/O</translation>
    </message>
    <message>
        <source>Proportion</source>
        <translation>比例</translation>
    </message>
    <message>
        <source>Resource</source>
        <translation>资源</translation>
    </message>
    <message>
        <source>ValueNum</source>
        <translation>数值</translation>
    </message>
    <message>
        <source>Show Group - </source>
        <translation>显示组 - </translation>
    </message>
    <message>
        <source>&gt;Read recource volue... </source>
        <translation>&gt;读取资源值... </translation>
    </message>
    <message>
        <source>&gt;Read recource colour... </source>
        <translation>&gt;读取资源颜色... </translation>
    </message>
    <message>
        <source>Resource Status = Failure; </source>
        <translation>资源状态=故障; </translation>
    </message>
    <message>
        <source>Resource Status=OK; </source>
        <translation>资源状态=OK; </translation>
    </message>
    <message>
        <source>Resource values = %1.</source>
        <translation>资源值 = %1.</translation>
    </message>
    <message>
        <source>OK.</source>
        <translation>成功. </translation>
    </message>
    <message>
        <source>Resource colour=</source>
        <translation>资源颜色=</translation>
    </message>
    <message>
        <source>Failure.</source>
        <translation>失败.</translation>
    </message>
</context>
</TS>
