<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CLinkView</name>
    <message><source>ResourceManagement </source><translation>资源管理</translation></message>
    <message><source>Add</source><translation>添加</translation></message>
    <message><source>Can be used with the Shift or
Ctrl key to select multiple rows.Ctrl+A select all.</source><translation>可配合Shift或Ctrl键
选中多行,Ctrl+A全选.</translation></message>
    <message><source>No.</source><translation>No.</translation></message>
    <message><source>Input ID</source><translation>输入ID</translation></message>
    <message><source>SBID</source><translation>SBID</translation></message>
    <message><source>SMID</source><translation>SMID</translation></message>
    <message><source>SAID</source><translation>SAID</translation></message>
    <message><source>SRID</source><translation>SRID</translation></message>
    <message><source>SI/O</source><translation>SI/O</translation></message>
    <message><source>SType</source><translation>S类型</translation></message>
    <message><source>Input Name</source><translation>输入名称</translation></message>
    <message><source>EventID</source><translation>EventID</translation></message>
    <message><source>Even</source><translation>事件</translation></message>
    <message><source>CondID</source><translation>CondID</translation></message>
    <message><source>Cond</source><translation>条件</translation></message>
    <message><source>(Down)Value 1</source><translation>(下限)值1</translation></message>
    <message><source>(Up)Value 2</source><translation>(上限)值2</translation></message>
    <message><source>Output ID</source><translation>输出ID</translation></message>
    <message><source>DBID</source><translation>DBID</translation></message>
    <message><source>DMID</source><translation>DMID</translation></message>
    <message><source>DAID</source><translation>DAID</translation></message>
    <message><source>DRID</source><translation>DRID</translation></message>
    <message><source>DI/O</source><translation>DI/O</translation></message>
    <message><source>DType</source><translation>D类型</translation></message>
    <message><source>Output Name</source><translation>输出名称</translation></message>
    <message><source>Delay 1</source><translation>延时1</translation></message>
    <message><source>ActID1</source><translation>ActID1</translation></message>
    <message><source>Action 1</source><translation>动作1</translation></message>
    <message><source>Action Value 1 </source><translation>动作值1</translation></message>
    <message><source>Action Colour 1 </source><translation>颜色值1</translation></message>
    <message><source>Delay 2</source><translation>延时2</translation></message>
    <message><source>ActID2</source><translation>ActID2</translation></message>
    <message><source>Action 2</source><translation>动作2</translation></message>
    <message><source>Action Value 2</source><translation>动作值2</translation></message>
    <message><source>Action Colour 2</source><translation>颜色值2</translation></message>
    <message><source>Select All</source><translation>全选</translation></message>
    <message><source>Delete</source><translation>删除</translation></message>
    <message><source>Delete from Controller</source><translation>删除到控制器</translation></message>
    <message><source>Send To Controller</source><translation>发送到控制器</translation></message>
    <message><source>The node cannot add data.</source><translation>该节点不能添加数据.</translation></message>
    <message><source>This way you can not delete information from the controller,are you sure to delete?</source><translation>该方式不能从控制器中删除信息,确认要执行删除操作吗?</translation></message>
    <message><source>Are you sure to delete?</source><translation>确认要执行删除操作吗?</translation></message>
    <message><source>&gt;Send message No.</source><translation>&gt;发送管理信息 No.</translation></message>
    <message><source>&gt;Delete message No.</source><translation>&gt;删除管理信息No.</translation></message>
    <message><source>OK.</source><translation>成功.</translation></message>
    <message><source>Failure!</source><translation>失败!</translation></message>
    <message><source>Result = Edit.</source><translation>结果=修改.</translation></message>
    <message><source>Result = Add.</source><translation>结果=添加.</translation></message>
    <message><source>Result = overflow storage space is full.</source><translation>结果=溢出,存储空间已满.</translation></message>
    <message><source>Result=%1.</source><translation>结果=%1.</translation></message>
    <message><source>Result = Do not find the information.</source><translation>结果=没有找到该信息.</translation></message>
</context>
</TS>
