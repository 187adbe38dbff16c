<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CMainFrame</name>
    <message>
        <source>User...</source>
        <translation>用户...</translation>
    </message>
    <message>
        <source>Import Project data...</source>
        <translation>导入工程数据...</translation>
    </message>
    <message>
        <source>Export Project data...</source>
        <translation>导出工程数据...</translation>
    </message>
    <message>
        <source>Compact Database</source>
        <translation>压缩数据库</translation>
    </message>
    <message>
        <source>Print...</source>
        <translation>打印...</translation>
    </message>
    <message>
        <source>Properties...</source>
        <translation>属性...</translation>
    </message>
    <message>
        <source>Exit(&amp;X)</source>
        <translation>退出(&amp;X)</translation>
    </message>
    <message>
        <source>Setting Manager...</source>
        <translation>设置管理...</translation>
    </message>
    <message>
        <source>Scan Controller...</source>
        <translation>扫描控制器...</translation>
    </message>
    <message>
        <source>Scan Slave...</source>
        <translation>扫描从机...</translation>
    </message>
    <message>
        <source>Setting Port...</source>
        <translation>端口设置...</translation>
    </message>
    <message>
        <source>Wifi Management Control...</source>
        <translation>Wifi 管理控制...</translation>
    </message>
    <message>
        <source>One Click Correction time</source>
        <translation>一键校时</translation>
    </message>
    <message>
        <source>One Click Refresh Status</source>
        <translation>一键刷新状态</translation>
    </message>
    <message>
        <source>Controller Update</source>
        <translation>控制器升级</translation>
    </message>
    <message>
        <source>Test cmd...</source>
        <translation>测试命令...</translation>
    </message>
    <message>
        <source>Close Control Dialog</source>
        <translation>关闭控制对话框</translation>
    </message>
    <message>
        <source>Device List</source>
        <translation>设备列表</translation>
    </message>
    <message>
        <source>Project View</source>
        <translation>项目视图</translation>
    </message>
    <message>
        <source>Timing Control</source>
        <translation>时间控制</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>关于...</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>User</source>
        <translation>用户</translation>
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
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Setting Manager</source>
        <translation>设置管理</translation>
    </message>
    <message>
        <source>Scan Controller</source>
        <translation>扫描控制器</translation>
    </message>
    <message>
        <source>Scan Slave</source>
        <translation>扫描从机</translation>
    </message>
    <message>
        <source>&amp;Windows...</source>
        <translation>窗口(&amp;W)...</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Classic Gray</source>
        <translation>经典灰</translation>
    </message>
    <message>
        <source>Classic Blue</source>
        <translation>经典蓝</translation>
    </message>
    <message>
        <source>Classic White</source>
        <translation>经典白</translation>
    </message>
    <message>
        <source>Classic Silver</source>
        <translation>经典银</translation>
    </message>
    <message>
        <source>Fashion Blue</source>
        <translation>时尚蓝</translation>
    </message>
    <message>
        <source>Fashion Black</source>
        <translation>时尚黑</translation>
    </message>
    <message>
        <source>Fashion Silver</source>
        <translation>时尚银</translation>
    </message>
    <message>
        <source>Fashion Gray</source>
        <translation>时尚灰</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>工程</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>工具</translation>
    </message>
    <message>
        <source>View</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Application Style</source>
        <translation>应用程序风格</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>工具栏</translation>
    </message>
    <message>
        <source>Menu bar</source>
        <translation>菜单栏</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>就绪</translation>
    </message>
    <message>
        <source>Ovelta Control Software</source>
        <translation>Ovelta 控制软件</translation>
    </message>
    <message>
        <source>Are you sure to exit?</source>
        <translation>确定要退出吗？</translation>
    </message>
    <message>
        <source>Saving project data , please wait...</source>
        <translation>正在保存工程数据，请稍候...</translation>
    </message>
    <message>
        <source>finish.</source>
        <translation>完成。</translation>
    </message>
    <message>
        <source>Ovelta close success.</source>
        <translation>Ovelta 关闭成功。</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>窗口</translation>
    </message>
</context>
<context>
    <name>COutputWnd</name>
    <message>
        <source>%1 (repeated %2 times)</source>
        <translation>%1（重复 %2 次）</translation>
    </message>
    <message>
        <source>%1 lines were given up while the log file could not be written</source>
        <translation>日志文件无法写入期间，已丢弃 %1 行</translation>
    </message>
    <message>
        <source>Log file %1 cannot be written</source>
        <translation>日志文件 %1 无法写入</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>日志</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>抓包</translation>
    </message>
</context>
<context>
    <name>CXListBox</name>
    <message>
        <source>Are you sure to clear?</source>
        <translation>确定要清除吗？</translation>
    </message>
    <message>
        <source>&amp;Select All</source>
        <translation>全选(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>复制(&amp;C)</translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <translation>清除(&amp;L)</translation>
    </message>
</context>
<context>
    <name>CClassView</name>
    <message>
        <source>Devices List</source>
        <translation>设备列表</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>设备</translation>
    </message>
</context>
<context>
    <name>CFileView</name>
    <message>
        <source>Project View</source>
        <translation>项目视图</translation>
    </message>
</context>
<context>
    <name>CTimeControlView</name>
    <message>
        <source>Timing Control</source>
        <translation>时间控制</translation>
    </message>
</context>
<context>
    <name>CPorjectView</name>
    <message>
        <source>Output Resource</source>
        <translation>输出资源</translation>
    </message>
    <message>
        <source>Input Resource</source>
        <translation>输入资源</translation>
    </message>
    <message>
        <source>Resource Management</source>
        <translation>资源管理</translation>
    </message>
</context>
<context>
    <name>CPropertiesWnd</name>
    <message>
        <source>Resources-Devices</source>
        <translation>资源-设备</translation>
    </message>
    <message>
        <source>Resources -</source>
        <translation>资源 -</translation>
    </message>
</context>
<context>
    <name>CDaliControlWnd</name>
    <message>
        <source>Control-Project</source>
        <translation>控制-项目</translation>
    </message>
</context>
<context>
    <name>CDaliOutCtrl</name>
    <message>
        <source>Control -</source>
        <translation>控制 -</translation>
    </message>
</context>
</TS>
