// A mode that does not fit the method's unsigned 16-bit parameter.
ctrl.SetVideoOutMode(70000);
