<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CScanDlg</name>
    <message>
        <source>Net Name</source>
        <translation>网络名称</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC地址</translation>
    </message>
    <message>
        <source>Tervamo IP</source>
        <translation>Tervamo IP地址</translation>
    </message>
    <message>
        <source>Tervamo Port</source>
        <translation>Tervamo端口</translation>
    </message>
    <message>
        <source>Software IP</source>
        <translation>软件IP地址</translation>
    </message>
    <message>
        <source>Software Port</source>
        <translation>软件端口</translation>
    </message>
    <message>
        <source>Net Gateway</source>
        <translation>网关</translation>
    </message>
    <message>
        <source>Subnet Mask</source>
        <translation>子网掩码</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>型号</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>扫描</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>升级</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Specify scan IP</source>
        <translation>指定扫描IP</translation>
    </message>
    <message>
        <source>Network port parameter error,please set the port.</source>
        <translation>网络端口参数错误，请设置端口。</translation>
    </message>
    <message>
        <source>Setting network port parameter error or disconnect, please check and re-open the software.</source>
        <translation>设置网络端口参数错误或网络断开，请检查后重新打开软件。</translation>
    </message>
    <message>
        <source>Network port parameter error or disconnect, please check and re-open the software.</source>
        <translation>网络端口参数错误或网络断开，请检查后重新打开软件。</translation>
    </message>
    <message>
        <source>Send data failed ! %1</source>
        <translation>发送数据失败！%1</translation>
    </message>
    <message>
        <source>Please select the device you want to set.</source>
        <translation>请选择要设置的设备。</translation>
    </message>
</context>
<context>
    <name>CNetParamDlg</name>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Net Name:</source>
        <translation>网络名称：</translation>
    </message>
    <message>
        <source>Tervamo IP:</source>
        <translation>Tervamo IP地址：</translation>
    </message>
    <message>
        <source>Tervamo Port:</source>
        <translation>Tervamo端口：</translation>
    </message>
    <message>
        <source>Net Gateway:</source>
        <translation>网关：</translation>
    </message>
    <message>
        <source>Subnet Mask:</source>
        <translation>子网掩码：</translation>
    </message>
    <message>
        <source>MAC:</source>
        <translation>MAC地址：</translation>
    </message>
    <message>
        <source>Software IP:</source>
        <translation>软件IP地址：</translation>
    </message>
    <message>
        <source>Software Port:</source>
        <translation>软件端口：</translation>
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
        <source>Please enter an integer.</source>
        <translation>请输入一个整数。</translation>
    </message>
    <message>
        <source>Parameter error , IP is not the same.</source>
        <translation>参数错误，IP地址不能相同。</translation>
    </message>
    <message>
        <source>Settings , wait two seconds , then scan again, to confirm whether successfully.</source>
        <translation>设置已发送，请等待两秒后重新扫描，以确认是否成功。</translation>
    </message>
</context>
<context>
    <name>CUploadDlg</name>
    <message>
        <source>Update</source>
        <translation>升级</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>文件：</translation>
    </message>
    <message>
        <source>Device update process, do not disconnect the power!</source>
        <translation>设备升级过程中，请勿断开电源！</translation>
    </message>
    <message>
        <source>Upgrade complete!</source>
        <translation>升级完成！</translation>
    </message>
    <message>
        <source>Upgrade  fails!</source>
        <translation>升级失败！</translation>
    </message>
    <message>
        <source>File error!</source>
        <translation>文件错误！</translation>
    </message>
    <message>
        <source>Error ! File is not the device.</source>
        <translation>错误！文件与设备不符。</translation>
    </message>
    <message>
        <source>File read error!</source>
        <translation>文件读取错误！</translation>
    </message>
    <message>
        <source>Ready to upgrade...</source>
        <translation>准备升级...</translation>
    </message>
    <message>
        <source> Upgrading, please wait...</source>
        <translation> 正在升级，请稍候...</translation>
    </message>
    <message>
        <source>Device is not responding, timeout!</source>
        <translation>设备无响应，超时！</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>正在校验...</translation>
    </message>
    <message>
        <source>Reset...</source>
        <translation>正在复位...</translation>
    </message>
    <message>
        <source>Device is self check, please wait...</source>
        <translation>设备正在自检，请稍候...</translation>
    </message>
    <message>
        <source>Upgrade is complete!</source>
        <translation>升级已完成！</translation>
    </message>
</context>
</TS>
