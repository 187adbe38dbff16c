<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CFromViewList</name>
    <message><source>&gt;Read recource volue... </source><translation>&gt;读取资源值... </translation></message>
    <message><source>&gt;Read recource colour... </source><translation>&gt;读取资源颜色... </translation></message>
    <message><source>&gt;Time to read output recource colour... </source><translation>&gt;定时读取输出资源颜色... </translation></message>
    <message><source>&gt;Time to read output recource volue... </source><translation>&gt;定时读取输出资源值... </translation></message>
    <message><source>OK.</source><translation>成功. </translation></message>
    <message><source>Resource Status=Failure; </source><translation>资源状态=故障; </translation></message>
    <message><source>Resource Status=OK; </source><translation>资源状态=OK; </translation></message>
    <message><source>Resource values=%1.</source><translation>资源值=%1.</translation></message>
    <message><source>Status=Failure; </source><translation>状态=故障; </translation></message>
    <message><source>Status=OK; </source><translation>状态=OK; </translation></message>
    <message><source>Values=%1.</source><translation>值=%1.</translation></message>
    <message><source>Resource colour=</source><translation>资源颜色=</translation></message>
    <message><source>Failure.</source><translation>失败.</translation></message>
</context>
<context>
    <name>CInputViewList</name>
    <message><source>Input Resource</source><translation>输入资源</translation></message>
    <message><source>Add</source><translation>添加</translation></message>
    <message><source>ID</source><translation>ID</translation></message>
    <message><source>Value</source><translation>输入值</translation></message>
    <message><source>&gt;Time to read input recource volue... </source><translation>&gt;定时读取输入资源值... </translation></message>
    <message><source>Warning</source><translation>提示</translation></message>
    <message><source>The node cannot add data.</source><translation>该节点不能添加数据.</translation></message>
    <message><source>OK.</source><translation>成功. </translation></message>
    <message><source>Resource Status=Failure; </source><translation>资源状态=故障; </translation></message>
    <message><source>Resource Status=OK; </source><translation>资源状态=OK; </translation></message>
    <message><source>Resource values=%1.</source><translation>资源值=%1.</translation></message>
    <message><source>Status=Failure; </source><translation>状态=故障; </translation></message>
    <message><source>Status=OK; </source><translation>状态=OK; </translation></message>
    <message><source>Values=%1.</source><translation>值=%1.</translation></message>
    <message><source>Resource colour=</source><translation>资源颜色=</translation></message>
    <message><source>Failure.</source><translation>失败.</translation></message>
</context>
</TS>
