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
</TS>
