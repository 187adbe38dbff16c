<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CResourceEdit</name>
    <message>
        <source>Plese input a name!</source>
        <translation>名称不能为空!</translation>
    </message>
    <message>
        <source>Name contains illegal characters.</source>
        <translation>名称含有非法字符.</translation>
    </message>
    <message>
        <source>The name already exists, please change another name!</source>
        <translation>该名称已存在,请更换另一个名称!</translation>
    </message>
</context>
<context>
    <name>CFileView</name>
    <message>
        <source>You can not delete a node has a child!</source>
        <translation>不能删除有子项的节点!</translation>
    </message>
    <message>
        <source>You cannot delete nodes resource data has been added, please delete the resource data!</source>
        <translation>不能删除已添加资源数据的节点,请先删除资源数据!</translation>
    </message>
    <message>
        <source>You sure you want to delete it?</source>
        <translation>确认要删除吗?</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>提示</translation>
    </message>
</context>
</TS>
