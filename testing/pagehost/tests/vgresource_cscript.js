// Window-less use, as a script on the desktop would create the control.
var control = new ActiveXObject("VGRESOURCE.VGResourceCtrl.1");
control.SetVideoOutMode(0);
WScript.Echo("mode " + control.GetVideoOutMode());
