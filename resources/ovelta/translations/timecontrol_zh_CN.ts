<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CTimeControlView</name>
    <message>
        <source>TimingControl</source>
        <translation>定时控制</translation>
    </message>
    <message>
        <source>SequenceControl</source>
        <translation>时序控制</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>编辑...</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Send To Device...</source>
        <translation>发送到设备...</translation>
    </message>
    <message>
        <source>Failed ! Maximum only allow %1 tables.</source>
        <translation>失败!最大仅允许建立%1个表.</translation>
    </message>
    <message>
        <source>No operation privileges, please to administrator login.</source>
        <translation>没有操作权限,请以管理员登录.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Are you sure to delete!</source>
        <translation>确认要执行删除操作吗!</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
</context>
<context>
    <name>CTimeListTab</name>
    <message>
        <source>Add...</source>
        <translation>添加...</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Insert </source>
        <translation>插入</translation>
    </message>
    <message>
        <source>No operation privileges, please to administrator login.</source>
        <translation>没有操作权限,请以管理员登录.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Are you sure to delete!</source>
        <translation>确认要执行删除操作吗!</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
</context>
<context>
    <name>CAddTime</name>
    <message>
        <source>Name:</source>
        <translation>名称:</translation>
    </message>
    <message>
        <source>Action:</source>
        <translation>动作:</translation>
    </message>
    <message>
        <source>Value:</source>
        <translation>值:</translation>
    </message>
    <message>
        <source>Colour:</source>
        <translation>颜色:</translation>
    </message>
    <message>
        <source>Turn Off Sequence</source>
        <translation>关闭时序</translation>
    </message>
    <message>
        <source>OutputResource</source>
        <translation>输出资源</translation>
    </message>
    <message>
        <source>Get Colour Value</source>
        <translation>获取颜色值</translation>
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
        <source>Edit time control information - </source>
        <translation>编辑定时信息 - </translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Insert time control information - </source>
        <translation>插入定时信息 - </translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>插入</translation>
    </message>
    <message>
        <source>Add time control information - </source>
        <translation>添加定时信息 - </translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Interval:</source>
        <translation>间隔时间:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>时间:</translation>
    </message>
    <message>
        <source>(H:M)</source>
        <translation>(时:分)</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>项目</translation>
    </message>
    <message>
        <source>Please enter a number.</source>
        <translation>请输入一个数字.</translation>
    </message>
    <message>
        <source>Please select equipment resources!</source>
        <translation>请选择设备资源!</translation>
    </message>
    <message>
        <source>Please select the colour!</source>
        <translation>请选择颜色!</translation>
    </message>
    <message>
        <source>Wrong time , minimum 0.1 seconds .</source>
        <translation>时间错误,最小0.1秒.</translation>
    </message>
    <message>
        <source>Wrong time , maximum 82800 seconds .</source>
        <translation>时间错误,最大82800秒.</translation>
    </message>
</context>
</TS>
