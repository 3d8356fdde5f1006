qv_add_fuzz(report_definition LIBS qv_app)
