<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CLightingApp</name>
    <message>
        <source>No operation privileges, please to administrator login.</source>
        <translation>没有操作权限,请以管理员登录.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Device View-</source>
        <translation>设备视图-</translation>
    </message>
    <message>
        <source>Time List-</source>
        <translation>时间表-</translation>
    </message>
    <message>
        <source>Time Control</source>
        <translation>定时控制</translation>
    </message>
    <message>
        <source>SequenceControl</source>
        <translation>时序控制</translation>
    </message>
</context>
<context>
    <name>CUserLogin</name>
    <message>
        <source>Ovelta Login</source>
        <translation>Ovelta 登录</translation>
    </message>
    <message>
        <source>User:</source>
        <translation>用户:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>密码:</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Ovelta Control Software</source>
        <translation>Ovelta 控制软件</translation>
    </message>
    <message>
        <source>Administrator user name: %1</source>
        <translation>管理员用户名: %1</translation>
    </message>
    <message>
        <source>User name and password can not be empty!</source>
        <translation>用户名和密码不能为空!</translation>
    </message>
    <message>
        <source>User name or password eeror!</source>
        <translation>用户名或密码错误!</translation>
    </message>
</context>
<context>
    <name>CSetUser</name>
    <message>
        <source>User</source>
        <translation>用户</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Are you sure to delete?</source>
        <translation>确定要删除吗?</translation>
    </message>
    <message>
        <source>At least one user.</source>
        <translation>至少要保留一个用户.</translation>
    </message>
    <message>
        <source>The user has logged in,can not delete.</source>
        <translation>该用户已登录,不能删除.</translation>
    </message>
</context>
<context>
    <name>CAddUser</name>
    <message>
        <source>Add User</source>
        <translation>添加用户</translation>
    </message>
    <message>
        <source>Administrator Mr.</source>
        <translation>管理员 先生</translation>
    </message>
    <message>
        <source>Operator Mr.</source>
        <translation>操作员 先生</translation>
    </message>
    <message>
        <source>Administrator Ms.</source>
        <translation>管理员 女士</translation>
    </message>
    <message>
        <source>Operator Ms.</source>
        <translation>操作员 女士</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>PassWord</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>PassWord once again</source>
        <translation>再次输入密码</translation>
    </message>
    <message>
        <source>Please input the user name.</source>
        <translation>请输入用户名.</translation>
    </message>
    <message>
        <source>Enter the password twice inconsistent.</source>
        <translation>两次输入的密码不一致.</translation>
    </message>
    <message>
        <source>The user name already exists.</source>
        <translation>用户名已存在.</translation>
    </message>
</context>
<context>
    <name>CUserChangePw</name>
    <message>
        <source>Change PassWord</source>
        <translation>修改密码</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>修改</translation>
    </message>
    <message>
        <source>PassWord</source>
        <translation>原密码</translation>
    </message>
    <message>
        <source>Input New PassWord</source>
        <translation>输入新密码</translation>
    </message>
    <message>
        <source>Input New PassWord once again</source>
        <translation>再次输入新密码</translation>
    </message>
    <message>
        <source>Password error</source>
        <translation>密码错误</translation>
    </message>
    <message>
        <source>Enter the new password is incorrect</source>
        <translation>新密码输入不正确</translation>
    </message>
    <message>
        <source>Password updated successfully</source>
        <translation>密码修改成功</translation>
    </message>
</context>
<context>
    <name>CSerialNumberPassword</name>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Please input the user password:</source>
        <translation>请输入用户密码:</translation>
    </message>
    <message>
        <source>Please input password:</source>
        <translation>请输入密码:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Password error！</source>
        <translation>密码错误！</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>Not found licensed file!</source>
        <translation>没有找到许可文件!</translation>
    </message>
</context>
</TS>
