<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CLightingApp</name>
    <message>
        <source>Missing files, failure!</source>
        <translation>文件丢失，失败！</translation>
    </message>
    <message>
        <source>Project data loss or damage, open failed!</source>
        <translation>工程数据丢失或损坏，打开失败！</translation>
    </message>
    <message>
        <source>OLE Initialization Error!</source>
        <translation>OLE初始化错误！</translation>
    </message>
    <message>
        <source>Database connection fails, verify that the current path of the database !</source>
        <translation>数据库连接失败，请确认数据库所在的当前路径！</translation>
    </message>
    <message>
        <source>Initiliaze :</source>
        <translation>初始化 :</translation>
    </message>
    <message>
        <source>Initiliaze ok :</source>
        <translation>初始化完成 :</translation>
    </message>
    <message>
        <source>Software open success.Login user:</source>
        <translation>软件打开成功.登录用户:</translation>
    </message>
    <message>
        <source>User:</source>
        <translation>用户:</translation>
    </message>
    <message>
        <source>ListView</source>
        <translation>设备列表</translation>
    </message>
    <message>
        <source>No print data!</source>
        <translation>没有打印数据!</translation>
    </message>
    <message>
        <source>Project View-</source>
        <translation>项目视图-</translation>
    </message>
    <message>
        <source>Time List</source>
        <translation>定时列表</translation>
    </message>
    <message>
        <source>TimingControl</source>
        <translation>定时控制</translation>
    </message>
    <message>
        <source>Sequence Control</source>
        <translation>时序控制</translation>
    </message>
</context>
</TS>
