<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CImport</name>
    <message>
        <source>Import project data</source>
        <translation>导入工程数据</translation>
    </message>
    <message>
        <source>Export project data</source>
        <translation>导出工程数据</translation>
    </message>
    <message>
        <source>Import the project data folder:</source>
        <translation>导入工程数据的文件夹：</translation>
    </message>
    <message>
        <source>Export the project data folder:</source>
        <translation>导出工程数据的文件夹：</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Browse ...</source>
        <translation>浏览 ...</translation>
    </message>
    <message>
        <source>Choose the import data folder</source>
        <translation>选择导入数据的文件夹</translation>
    </message>
    <message>
        <source>Choose the export data folder</source>
        <translation>选择导出数据的文件夹</translation>
    </message>
    <message>
        <source>Can&apos;t get the selected folder!</source>
        <translation>无法获取所选的文件夹！</translation>
    </message>
    <message>
        <source>Please select a valid folder!</source>
        <translation>请选择有效的文件夹！</translation>
    </message>
    <message>
        <source>Export file failure !</source>
        <translation>导出文件失败！</translation>
    </message>
    <message>
        <source>Export file %1 failure !</source>
        <translation>导出文件 %1 失败！</translation>
    </message>
    <message>
        <source>Export project data OK!</source>
        <translation>导出工程数据成功！</translation>
    </message>
    <message>
        <source>Are you sure to import the projcet data?</source>
        <translation>确定要导入工程数据吗？</translation>
    </message>
    <message>
        <source>Import file failure !</source>
        <translation>导入文件失败！</translation>
    </message>
    <message>
        <source>Import file %1 failure !</source>
        <translation>导入文件 %1 失败！</translation>
    </message>
    <message>
        <source>Import project data OK!</source>
        <translation>导入工程数据成功！</translation>
    </message>
</context>
<context>
    <name>CLightingApp</name>
    <message>
        <source>Before you import your data, back up the original data!</source>
        <translation>导入数据之前，请先备份原有数据！</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
</context>
</TS>
