qv_add_fuzz(report_file LIBS qv_model)
