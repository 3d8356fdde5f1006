qv_add_fuzz(export_settings LIBS qv_app)
