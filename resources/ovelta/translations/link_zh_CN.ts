<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CMainFrame</name>
    <message>
        <source>Network port parameter error , please set the port.</source>
        <translation>网络端口参数错误，请设置端口。</translation>
    </message>
    <message>
        <source> Open  port failed. Network port parameter error , please set the port.</source>
        <translation> 打开端口失败。网络端口参数错误，请设置端口。</translation>
    </message>
    <message>
        <source>Network port parameters to detect errors , set the port .</source>
        <translation>网络端口参数检测错误，请设置端口。</translation>
    </message>
    <message>
        <source> Open  port failed.Network port parameters to detect errors , set the port .</source>
        <translation> 打开端口失败。网络端口参数检测错误，请设置端口。</translation>
    </message>
    <message>
        <source>Setting network port parameter error or disconnect and re- open the software please check !</source>
        <translation>设置网络端口参数错误或网络断开，请检查后重新打开软件！</translation>
    </message>
    <message>
        <source> Open  port failed.Setting network port parameter error or disconnect and re- open the software please check.</source>
        <translation> 打开端口失败。设置网络端口参数错误或网络断开，请检查后重新打开软件。</translation>
    </message>
    <message>
        <source>Network port parameter error or disconnect and re-open the software please check!</source>
        <translation>网络端口参数错误或网络断开，请检查后重新打开软件！</translation>
    </message>
    <message>
        <source> Open  port failed.Network port parameter error or disconnect and re-open the software please check.</source>
        <translation> 打开端口失败。网络端口参数错误或网络断开，请检查后重新打开软件。</translation>
    </message>
    <message>
        <source>Port close success. </source>
        <translation>端口关闭成功。 </translation>
    </message>
    <message>
        <source>Failed to send data! %d</source>
        <translation>发送数据失败！%d</translation>
    </message>
    <message>
        <source>OK.</source>
        <translation>成功.</translation>
    </message>
    <message>
        <source>Timeout.</source>
        <translation>超时.</translation>
    </message>
</context>
</TS>
